// The container converts audio connections of one design together in lanes; every voice must get
// exactly the samples its own resampler gives, whatever the other voices do.
#include "engine/voices/ModuleUpsamplerContainer.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/tables/EngineTables.h"
#include "engine/voices/ModuleCloner.h"
#include "engine/voices/VoiceTestUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Norvane::dsp {
namespace {

constexpr uint32_t kVoices = 6;
constexpr uint32_t kBlock = 48;
/// The voice whose internal connection uses the FIR filter (never in a lane group).
constexpr uint32_t kFirVoice = 2;
/// The voice whose container output is also written, earlier, by a held connection.
constexpr uint32_t kSharedOutputVoice = 5;

using Probe = engine::testing::ProbeUnit<2, 1>;
using VoiceCloner = engine::ModuleCloner<Probe, kVoices, 0, 0>;

/// Per voice: container input v -> source copy v (host rate) -> audio up into destination copy v
/// (twice the rate) -> audio down to container output v.
class VoicePairs : public ModuleUpsamplerContainer<VoiceCloner, VoiceCloner>
{
public:
    VoicePairs() : ModuleUpsamplerContainer("", kVoices, kVoices, ChildNames{"Src", "Dst"})
    {
        SetMemberFactor(0, 1, true);
        SetMemberFactor(1, 2, true);
        for (uint32_t v = 0; v < kVoices; ++v)
        {
            AddInputConnection(v, 0, 2 * v);
            AddInternalConnection(0, v, 1, 2 * v, Connection::kKindAudio);
            if (v == kSharedOutputVoice)
                AddOutputConnection(0, 0, v, Connection::kKindHeld);
            AddOutputConnection(1, v, v, Connection::kKindAudio);
        }
        mInternalConnections[0][kFirVoice].mFilterKind = Resampler::kKindFIR;
    }
    VoiceCloner& Destination() { return GetChild<1>(); }
    /// Index of voice v's audio output connection.
    static uint32_t OutputConnection(uint32_t v) { return v + (v > kSharedOutputVoice ? 1 : 0) + (v == kSharedOutputVoice); }
};

/// Each voice's own resamplers, run as the connections ran before lanes existed.
struct OwnVoice
{
    OwnVoice(bool fir)
        : mUp(fir ? Resampler(2, Resampler::kKindFIR, 2 * kBlock) : Resampler(2, Resampler::kKindIIR, 2 * kBlock)),
          mDown(2, Resampler::kKindIIR, kBlock)
    {
    }
    Resampler mUp;
    Resampler mDown;
    std::vector<float> mUpsampled = std::vector<float>(2 * kBlock, 0.0f);
    std::vector<float> mOut = std::vector<float>(kBlock, 0.0f);
};

class UpsamplerContainerLanesTest : public ::testing::TestWithParam<bool>
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(engine::BuildEngineTables()); }

private:
    ScopedAvx2Permission mAvx2{GetParam()};
};

float Source(uint32_t voice, uint64_t sample)
{
    const uint32_t hash = static_cast<uint32_t>((sample * 2654435761u) ^ (voice * 97u));
    return static_cast<float>(0.7 * std::sin(0.021 * (voice + 1) * static_cast<double>(sample)) +
                              1e-2 * (static_cast<double>(hash % 1001) - 500.0) / 500.0);
}

TEST_P(UpsamplerContainerLanesTest, EveryVoiceGetsWhatItsOwnResamplerGives)
{
    VoicePairs container;
    container.Prepare(48000.0f, kBlock);
    // The IIR connections run in lanes; the FIR one and the one sharing its output do not.
    for (uint32_t v = 0; v < kVoices; ++v)
    {
        EXPECT_EQ(container.GetInternalConnections(0)[v].mInLaneGroup, v != kFirVoice) << v;
        EXPECT_EQ(container.GetOutputConnections()[VoicePairs::OutputConnection(v)].mInLaneGroup,
                  v != kSharedOutputVoice)
            << v;
    }
    std::vector<OwnVoice> own;
    for (uint32_t v = 0; v < kVoices; ++v)
        own.emplace_back(v == kFirVoice);

    std::vector<std::vector<float>> in(kVoices, std::vector<float>(kBlock + 4, 0.0f));
    std::vector<std::vector<float>> out(kVoices, std::vector<float>(kBlock + 4, 0.0f));
    std::vector<float*> inPtr, outPtr;
    for (uint32_t v = 0; v < kVoices; ++v)
    {
        in[v][3] = ModuleParam::kModulationMarker;
        inPtr.push_back(in[v].data() + 4);
        outPtr.push_back(out[v].data() + 4);
    }
    std::vector<bool> upEnabled(kVoices, true), downEnabled(kVoices, true);
    const uint32_t lengths[] = {48, 1, 3, 5, 47, 7, 13, 4, 33, 2};
    uint64_t sample = 0;
    for (uint32_t b = 0; b < 60; ++b)
    {
        SCOPED_TRACE(::testing::Message() << "block " << b);
        if (b == 30)
        {
            container.ResetModule(true);
            for (OwnVoice& voice : own)
            {
                voice.mUp.Reset();
                voice.mDown.Reset();
            }
        }
        // Switch connections off and on again: off leaves the state alone, on restarts it.
        for (uint32_t v = 0; v < kVoices; ++v)
        {
            const bool up = (b + v) % 5 != 3;
            const bool down = (b + 2 * v) % 7 != 4;
            if (up != upEnabled[v])
            {
                container.EnableInternalConnection(v, up);
                if (up)
                    own[v].mUp.Reset();
                upEnabled[v] = up;
            }
            if (down != downEnabled[v])
            {
                container.EnableOutputConnection(VoicePairs::OutputConnection(v), down);
                if (down)
                    own[v].mDown.Reset();
                downEnabled[v] = down;
            }
        }

        const uint32_t n = lengths[b % std::size(lengths)];
        for (uint32_t k = 0; k < n; ++k, ++sample)
            for (uint32_t v = 0; v < kVoices; ++v)
                in[v][4 + k] = Source(v, sample);
        ProcessContext context;
        context.mInputs = inPtr.data();
        context.mNumInputs = kVoices;
        context.mOutputs = outPtr.data();
        context.mNumOutputs = kVoices;
        context.mNumSamples = n;
        ASSERT_TRUE(RunModule(container, context));

        for (uint32_t v = 0; v < kVoices; ++v)
        {
            OwnVoice& voice = own[v];
            // A disconnected destination copy writes zeros.
            std::fill(voice.mUpsampled.begin(), voice.mUpsampled.end(), 0.0f);
            if (upEnabled[v])
            {
                voice.mUp.Upsample(inPtr[v], voice.mUpsampled.data(), n);
                const float* seen = container.Destination().GetCopy(v).mLastInputs[0];
                ASSERT_NE(seen, nullptr);
                ASSERT_EQ(std::memcmp(seen, voice.mUpsampled.data(), sizeof(float) * 2 * n), 0) << "voice " << v;
            }
            if (downEnabled[v])
            {
                voice.mDown.Downsample(voice.mUpsampled.data(), voice.mOut.data(), n);
            }
            else if (v == kSharedOutputVoice)
            {
                // The held connection alone: source copy 0 passes voice 0's input.
                std::memcpy(voice.mOut.data(), inPtr[0], sizeof(float) * n);
            }
            if (downEnabled[v] || v == kSharedOutputVoice)
            {
                ASSERT_EQ(std::memcmp(outPtr[v], voice.mOut.data(), sizeof(float) * n), 0) << "voice " << v;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Avx2, UpsamplerContainerLanesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Allowed" : "Forbidden"; });

} // namespace
} // namespace Norvane::dsp
