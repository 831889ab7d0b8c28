#include "engine/product/MtsEspClient.h"

#include "basictools/log/CLog.h"

#include <cmath>
#include <cstdlib>

namespace Norvane::Processor {

namespace {

constexpr uint8_t kNumNotes = 128;
constexpr uint8_t kNumChannels = 16;

template <typename Function>
Function Lookup(platform::LibraryHandle library, const char* name)
{
    return reinterpret_cast<Function>(platform::FindSymbol(library, name));
}

} // namespace

MtsEspClient::MtsEspClient() : MtsEspClient(DefaultFolder()) {}

MtsEspClient::MtsEspClient(const std::string& folder)
{
    if (folder.empty())
        return;
    const std::string path = folder + "/" + platform::MapLibraryName(kLibraryName);
    if (!platform::PathExists(path))
        return;
    std::string error;
    mLibrary = platform::OpenLibrary(path, error);
    if (mLibrary == nullptr)
    {
        CLog::Log("audio_engine", CLog::Warning, "MTS-ESP library not loaded: ", error);
        return;
    }
    Bind();
    if (mRegisterClient != nullptr)
        mRegisterClient();
}

MtsEspClient::~MtsEspClient()
{
    if (mLibrary == nullptr)
        return;
    if (mDeregisterClient != nullptr)
        mDeregisterClient();
    platform::CloseLibrary(mLibrary);
}

std::string MtsEspClient::DefaultFolder()
{
    if (const char* configured = std::getenv(kFolderVariable); configured != nullptr && *configured != '\0')
        return configured;
    std::string root;
    if (!platform::GetKnownFolder(platform::KnownFolder::ProgramData, root))
        return {};
    return root + "/" + kFolderName;
}

void MtsEspClient::Bind()
{
    mRegisterClient = Lookup<RegisterFunction>(mLibrary, "MTS_RegisterClient");
    mDeregisterClient = Lookup<DeregisterFunction>(mLibrary, "MTS_DeregisterClient");
    mHasMaster = Lookup<HasMasterFunction>(mLibrary, "MTS_HasMaster");
    mShouldFilterNote = Lookup<ShouldFilterNoteFunction>(mLibrary, "MTS_ShouldFilterNote");
    mShouldFilterNoteMultiChannel =
        Lookup<ShouldFilterNoteMultiChannelFunction>(mLibrary, "MTS_ShouldFilterNoteMultiChannel");
    mGetTuningTable = Lookup<GetTuningTableFunction>(mLibrary, "MTS_GetTuningTable");
    mGetMultiChannelTuningTable =
        Lookup<GetMultiChannelTuningTableFunction>(mLibrary, "MTS_GetMultiChannelTuningTable");
    mUseMultiChannelTuning = Lookup<UseMultiChannelTuningFunction>(mLibrary, "MTS_UseMultiChannelTuning");
    mGetScaleName = Lookup<GetScaleNameFunction>(mLibrary, "MTS_GetScaleName");
}

bool MtsEspClient::HasMaster() const noexcept
{
    return mLibrary != nullptr && mHasMaster != nullptr && mHasMaster();
}

bool MtsEspClient::ShouldFilterNote(uint8_t note, uint8_t channel) const noexcept
{
    if (note >= kNumNotes || !HasMaster())
        return false;
    const char midiNote = static_cast<char>(note);
    if (channel < kNumChannels && mShouldFilterNoteMultiChannel != nullptr)
        return mShouldFilterNoteMultiChannel(midiNote, static_cast<char>(channel));
    return mShouldFilterNote != nullptr && mShouldFilterNote(midiNote, static_cast<char>(channel));
}

double MtsEspClient::EqualTemperamentFrequency(uint8_t note) noexcept
{
    return kReferenceFrequency * std::exp2((static_cast<double>(note) - kReferenceNote) / 12.0);
}

double MtsEspClient::GetNoteFrequency(uint8_t note, uint8_t channel) const noexcept
{
    if (note >= kNumNotes)
        note = kNumNotes - 1;
    if (HasMaster())
    {
        const double* table = nullptr;
        if (channel < kNumChannels && mUseMultiChannelTuning != nullptr && mGetMultiChannelTuningTable != nullptr &&
            mUseMultiChannelTuning(static_cast<char>(channel)))
            table = mGetMultiChannelTuningTable(static_cast<char>(channel));
        if (table == nullptr && mGetTuningTable != nullptr)
            table = mGetTuningTable();
        // A table entry that is not a usable frequency leaves the note in equal temperament.
        if (table != nullptr && table[note] > 0.0 && std::isfinite(table[note]))
            return table[note];
    }
    return EqualTemperamentFrequency(note);
}

float MtsEspClient::GetRetuningSemitones(uint8_t note, uint8_t channel) const noexcept
{
    if (!HasMaster())
        return 0.0f;
    if (note >= kNumNotes)
        note = kNumNotes - 1;
    const double frequency = GetNoteFrequency(note, channel);
    return static_cast<float>(12.0 * std::log2(frequency / EqualTemperamentFrequency(note)));
}

const char* MtsEspClient::GetScaleName() const noexcept
{
    if (!HasMaster() || mGetScaleName == nullptr)
        return "";
    const char* name = mGetScaleName();
    return name != nullptr ? name : "";
}

} // namespace Norvane::Processor
