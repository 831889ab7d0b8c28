// The built engine module through the loader and a handler, as the plug-in module drives it:
// its parameters and Info, its engine block at 48 kHz, and host blocks of 256 samples that render
// a short phrase with the render tool's init sound (tools/patches/init.patch).

#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/CreatePlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/LoadProcessorLibrary.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/HostRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#ifdef KESTREL_ENGINE_PATH

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;

struct PhraseNote
{
    double mStartSeconds;
    double mEndSeconds;
    uint8_t mNote;
    uint8_t mVelocity;
};

// An arpeggio and a chord, as the render tool's demo phrase starts.
constexpr PhraseNote kPhrase[] = {{0.0, 0.4, 48, 100}, {0.5, 0.9, 52, 90}, {1.0, 1.4, 55, 90},
                                  {1.5, 1.9, 60, 100}, {2.0, 2.5, 48, 80}, {2.0, 2.5, 55, 80},
                                  {2.0, 2.5, 60, 80},  {2.0, 2.5, 64, 90}};

/// The name=value lines of a patch file ('#' starts a comment line).
std::vector<std::pair<std::string, float>> ReadPatch(const std::string& path)
{
    std::vector<std::pair<std::string, float>> values;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        values.emplace_back(line.substr(0, equals), Norvane::stlutils::StoF(line.substr(equals + 1)));
    }
    return values;
}

void AddNoteEvent(ProcessDataWithBuffers& record, uint32_t offset, uint8_t status, uint8_t note, uint8_t velocity)
{
    NorvaneMIDIPacket& packet = record.MidiInput()[record.mNumMidiPackets++];
    packet = {};
    packet.mStatus = status;
    packet.mData1 = note;
    packet.mData2 = velocity;
    packet.mSampleOffset = offset;
}

TEST(PlugInHandlerRealEngine, LoadsInitialisesAndRendersTheEngine)
{
    Norvane::testing::LogCapture log({"process"});
    DynamicLibrary library;
    ProcessorFactoryPair factories = LoadProcessorLibrary(library, KESTREL_ENGINE_PATH);
    ASSERT_NE(factories.mProcessorFactory, nullptr);
    EXPECT_EQ(factories.mPreProcessorFactory, nullptr);
    EXPECT_TRUE(log.Contains(" -- Vendor  : Norvane"));

    std::unique_ptr<PrePlugInHandler> preHandler;
    std::unique_ptr<PlugInHandler> handler =
        CreatePlugInHandler(factories.mProcessorFactory->mName, 0, factories, preHandler, nullptr);
    EXPECT_EQ(preHandler, nullptr);
    ASSERT_TRUE(handler->Initialize(false));

    const ProcessorParamInfoMap& parameters = handler->GetParamInfoMap(0);
    EXPECT_EQ(parameters.size(), 14717u);
    const std::optional<uint32_t> toolTip = handler->FindParamId("ToolTipText");
    ASSERT_TRUE(toolTip.has_value());
    EXPECT_EQ(parameters.at(*toolTip).mKind, kDataParameter);
    EXPECT_EQ(parameters.at(*toolTip).mDataSize, 256u);
    const Info_V6& info = handler->GetInfo();
    EXPECT_EQ(info.mParameterNumber, 14717u);
    EXPECT_EQ(info.mOutputChannels, 2u);
    EXPECT_EQ(info.mVersion, 9u);
    EXPECT_EQ(info.mMinSampleRate, 44100.0f);
    EXPECT_EQ(info.mMaxSampleRate, 384000.0f);

    constexpr float kSampleRate = 48000.0f;
    ASSERT_TRUE(handler->SetSampleRate(kSampleRate));
    EXPECT_TRUE(log.Contains("Changed rebufferized buffer size to 48 samples"));
    EXPECT_EQ(handler->GetInfo().mBlockSize, 48u);

    constexpr uint32_t kHostBlock = 256;
    constexpr uint32_t kBlocks = static_cast<uint32_t>(2.6 * kSampleRate) / kHostBlock;
    const std::vector<std::pair<std::string, float>> patch =
        ReadPatch(std::string(KESTREL_SOURCE_DIR) + "/tools/patches/init.patch");
    ASSERT_FALSE(patch.empty());
    testing::HostRecord host(0, 2);
    host.Record().mSampleRate = kSampleRate;
    double sumOfSquares = 0.0;
    float peak = 0.0f;
    bool finite = true;
    bool allProcessed = true;
    for (uint32_t block = 0; block < kBlocks; ++block)
    {
        host.StartBlock(kHostBlock);
        const uint64_t blockStart = static_cast<uint64_t>(block) * kHostBlock;
        if (block == 0)
            for (const auto& [name, value] : patch)
            {
                const std::optional<uint32_t> id = handler->FindParamId(name);
                ASSERT_TRUE(id.has_value()) << name;
                host.AddValue(*id, 0, value);
            }
        for (const PhraseNote& note : kPhrase)
        {
            const auto on = static_cast<uint64_t>(note.mStartSeconds * kSampleRate);
            const auto off = static_cast<uint64_t>(note.mEndSeconds * kSampleRate);
            if (on >= blockStart && on < blockStart + kHostBlock)
                AddNoteEvent(host.Record(), static_cast<uint32_t>(on - blockStart), 0x90, note.mNote, note.mVelocity);
            if (off >= blockStart && off < blockStart + kHostBlock)
                AddNoteEvent(host.Record(), static_cast<uint32_t>(off - blockStart), 0x80, note.mNote, 0);
        }
        allProcessed = handler->Process(host.Record()) && allProcessed;
        for (uint32_t channel = 0; channel < 2; ++channel)
            for (uint32_t frame = 0; frame < kHostBlock; ++frame)
            {
                const float sample = host.Output(channel)[frame];
                finite = finite && std::isfinite(sample);
                sumOfSquares += static_cast<double>(sample) * sample;
                peak = std::max(peak, std::fabs(sample));
            }
    }
    EXPECT_TRUE(allProcessed);
    EXPECT_TRUE(finite);
    const double rms = std::sqrt(sumOfSquares / (2.0 * kBlocks * kHostBlock));
    RecordProperty("rms", std::to_string(rms));
    RecordProperty("peak", std::to_string(peak));
    EXPECT_GT(rms, 0.005) << "peak " << peak;
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 4.0f);

    // The processor goes before its factory, the factory before the module.
    handler.reset();
}

} // namespace
} // namespace Norvane::WrapperLib

#endif
