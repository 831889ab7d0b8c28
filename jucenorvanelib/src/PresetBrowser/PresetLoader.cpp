#include "jucenorvanelib/src/PresetBrowser/PresetLoader.h"

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/Preset/IPresetParamWrapper.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetData.h"

#include <exception>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Norvane::JuceNorvaneLib {

namespace {
constexpr const char* kCategory = "preset";

bool IsHostInstrument(int32_t instrument)
{
    return instrument == 1 || instrument == 50 || instrument == 60;
}

bool FileIsMissing(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return error || status.type() == fs::file_type::not_found;
}

// The highest major version of the instrument's presets that this build reads.
int SupportedMajorVersion(int32_t instrument)
{
    if (instrument < 0 || static_cast<uint32_t>(instrument) >= InstrumentTable::kRowCount)
        return 0;
    return InstrumentTable::GetRows()[static_cast<size_t>(instrument)].mGeneration;
}
} // namespace

void PresetLoader::Load(const PresetLoadRequest& request)
{
    PresetData preset;
    if (InitPresetToLoad(request, preset, true) == eReady)
        ApplyLoadedPreset(mRequest, preset);
}

int PresetLoader::LoadPresetData(PresetData& preset, const PresetLoadRequest& request, IPresetParamWrapper* /*wrapper*/)
{
    // The manager applies the preset through its own wrapper.
    return mPresetManager->LoadPreset(preset, request) ? 0 : 1;
}

int PresetLoader::InitPresetToLoad(const PresetLoadRequest& request, PresetData& preset, bool notifyManager)
{
    mLoading.store(false);
    mRequest = request;
    mLoading.store(true);
    try
    {
        if (notifyManager)
            mPresetManager->BeginPresetUndoStep(static_cast<int>(request.mSlot));

        if (FileIsMissing(request.mPath))
        {
            if (request.mSlot == 0)
            {
                NORVANE_LOG_LOC(kCategory, CLog::Error, "Error preset file does not exist at path: ",
                                request.mPath.string());
                return eFileMissing;
            }
            // Empties the slot: the current preset without it, applied to that slot only (the
            // request's slot limits what the wrapper applies).
            preset = mPresetManager->mCurrentPreset;
            if (preset.mId.mName.empty())
                preset.mId.mName = "Tmp";
            preset.RemoveSlot(request.mSlot);
            mPresetManager->SelectModifiedSlot(request.mSlot);
            return eReady;
        }

        if (!PresetData::ReadPresetFile(request.mPath, preset, request.mReadFlags))
        {
            preset = PresetData();
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Error could not read preset file");
            return eRefused;
        }

        if (HasForbiddenInstrument(preset))
        {
            NORVANE_LOG_LOC(kCategory, CLog::Error, "Error preset includes forbidden instrument: ",
                            InstrumentListText(preset));
            return eRefused;
        }

        const std::string& version = preset.mId.mInstrumentVersion;
        const size_t dot = version.find('.');
        if (!version.empty() && dot != std::string::npos)
        {
            try
            {
                const int major = stlutils::StoI(version.substr(0, dot));
                const int supported = SupportedMajorVersion(preset.mId.mInstrument);
                if (major > supported)
                {
                    preset = PresetData();
                    NORVANE_LOG_LOC(kCategory, CLog::Error, "Error instrument preset version mismatch: ", major, " > ",
                                    supported);
                    return eRefused;
                }
            }
            catch (const std::exception& e)
            {
                preset = PresetData();
                NORVANE_LOG_LOC(kCategory, CLog::Error,
                                "Error while checking if the current plugin's version is compatible with the "
                                "preset's version",
                                e.what());
                return eRefused;
            }
        }

        if (preset.mId.mPlaylistPreset != 0 && !IsHostInstrument(request.mTargetInstrument) &&
            IsHostInstrument(preset.mId.mInstrument))
        {
            NORVANE_LOG_LOC(kCategory, CLog::Warning,
                            "Loading a playlist Orrery preset into a single product: automatic conversion done");
            preset.ConvertOrrerySlotToPluginSingle(1, false);
            if (preset.mId.mInstrument != request.mTargetInstrument)
            {
                NORVANE_LOG_LOC(kCategory, CLog::Error, "Preset converted coming from instrument ",
                                InstrumentTable::GetKey(static_cast<uint32_t>(preset.mId.mInstrument)));
                return eRefused;
            }
        }

        preset.Normalize();

        if (request.mSlot != 0)
        {
            preset.ConvertPresetToOrrerySlot(request.mSlot, 1);
            mPresetManager->SelectModifiedSlot(request.mSlot);
            return eReady;
        }
        if (IsHostInstrument(request.mTargetInstrument) && !IsHostInstrument(preset.mId.mInstrument))
        {
            preset.ConvertPresetToOrrerySlot(1, 0);
            preset.ConvertFxSelectorsForMulti();
        }
        mLastLoadedPath.clear();
        if (mPresetManager->HasPresetBrowserController())
            mPresetManager->GetPresetBrowserController().UpdateTimeLastOpen(request.mPath.string());
        return eReady;
    }
    catch (const std::exception& e)
    {
        // A damaged preset can make the migration throw; the load is refused instead.
        NORVANE_LOG_LOC(kCategory, CLog::Error, "Error could not prepare preset file ", request.mPath.string(), " : ",
                        e.what());
        return eRefused;
    }
}

bool PresetLoader::ApplyLoadedPreset(const PresetLoadRequest& request, PresetData& preset)
{
    if (preset.mId.mName.empty() || preset.mId.mPack.empty())
        return false;
    if (request.mSlot == 0)
    {
        if (request.mPath.empty())
            return false;
        mLastLoadedPath = request.mPath;
    }
    const bool result = LoadPresetData(preset, request, mPresetManager->GetParamWrapper()) == 0;
    mLoading.store(false);
    if (request.mAsynchronous != 0)
        return result;
    if (request.mMarkModified)
    {
        mPresetManager->mModified = true;
        mPresetManager->NotifyPresetChanged();
    }
    mPresetManager->GetPresetBrowserController().OnPresetLoadFinished(request.mSlot != 0);
    return result;
}

bool PresetLoader::LoadPreset(PresetData& preset, uint32_t slot, IPresetParamWrapper* wrapper, bool restoringState,
                              int asynchronous)
{
    if (restoringState)
        wrapper->SelectStateParams();
    else
        wrapper->SelectPresetParamsForLoad();
    if (preset.mId.mName.empty() || preset.mId.mPack.empty())
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "can not load a preset that has no bank nor preset name : ",
                        PresetDescriptorToString(preset.mId));
        return false;
    }
    std::string timingText = "PresetLoader::LoadPreset " + PresetDescriptorToString(preset.mId);
    for (const PresetDataId& child : preset.mChildren)
        timingText += "\n Single - " + PresetDescriptorToString(child);
    CTiming timing(timingText, CLog::Info, "timing");
    return wrapper->ApplyPreset(preset, slot, asynchronous);
}

bool PresetLoader::HasForbiddenInstrument(const PresetData& preset) const
{
    for (int32_t instrument : preset.GetInstruments())
        if (mForbiddenInstruments.count(instrument) != 0)
            return true;
    return false;
}

std::string PresetLoader::InstrumentListText(const PresetData& preset)
{
    const std::vector<int> instruments = preset.GetInstruments();
    if (instruments.empty())
        return "No instrument";
    std::string text;
    for (int instrument : instruments)
    {
        if (!text.empty())
            text += ", ";
        text += InstrumentTable::GetKey(static_cast<uint32_t>(instrument));
    }
    return text;
}

} // namespace Norvane::JuceNorvaneLib
