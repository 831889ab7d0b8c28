#include "engine/voices/Voices.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/testsupport/ToneMeasure.h"
#include "engine/tables/EngineTables.h"
#include "engine/tolvan/filter/VcfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Norvane::Processor {
namespace {

class VoicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(engine::BuildEngineTables());
        testing::UseEngineResources();
    }
    void SetUp() override { mVoices = std::make_unique<Voices>(); }

    std::string Name(uint32_t index)
    {
        char text[256];
        dsp::ParamNameBuffer buffer(text, sizeof text);
        mVoices->GetParameterName(index, buffer);
        return std::string(buffer.View());
    }

    std::unique_ptr<Voices> mVoices;
};

/// The 232 input and 16 output channels of the block, each input with its marker float in front.
struct VoiceChannels
{
    explicit VoiceChannels(uint32_t block)
        : mIn(Voices::kNumInputs, std::vector<float>(block + 4, 0.0f)),
          mOut(Voices::kNumOutputs, std::vector<float>(block + 4, 0.0f))
    {
        for (auto& channel : mIn)
        {
            channel[3] = dsp::ModuleParam::kModulationMarker;
            mInPtr.push_back(channel.data() + 4);
        }
        for (auto& channel : mOut)
            mOutPtr.push_back(channel.data() + 4);
        mContext.mInputs = mInPtr.data();
        mContext.mNumInputs = Voices::kNumInputs;
        mContext.mOutputs = mOutPtr.data();
        mContext.mNumOutputs = Voices::kNumOutputs;
        mContext.mNumSamples = block;
    }
    const float* Out(uint32_t channel) const { return mOut[channel].data() + 4; }

    std::vector<std::vector<float>> mIn, mOut;
    std::vector<float*> mInPtr, mOutPtr;
    dsp::ProcessContext mContext;
};

TEST_F(VoicesTest, HasTheChannelsAndParametersOfEightVoices)
{
    EXPECT_EQ(mVoices->GetNumInputs(), 232u);
    EXPECT_EQ(mVoices->GetNumOutputs(), 16u);
    EXPECT_EQ(Voices::kNumParams, 120u);
    EXPECT_EQ(mVoices->GetEnv1().GetNumInputs(), 56u);
    EXPECT_EQ(mVoices->GetLfo().GetNumInputs(), 9u);
    EXPECT_EQ(mVoices->GetVco().GetNumInputs(), 144u);
    EXPECT_EQ(mVoices->GetFilter().GetNumInputs(), 88u);
    EXPECT_EQ(mVoices->GetFilter().GetNumOutputs(), 8u);
}

TEST_F(VoicesTest, ParameterNamesCarryTheMemberPrefixes)
{
    const auto startsWith = [](const std::string& text, const std::string& prefix) {
        return text.compare(0, prefix.size(), prefix) == 0;
    };
    for (uint32_t k = 0; k < 120; ++k)
    {
        const std::string name = Name(k);
        ASSERT_FALSE(name.empty()) << k;
        if (k < 17)
            EXPECT_TRUE(startsWith(name, "Env1_")) << k << " " << name;
        else if (k < 34)
            EXPECT_TRUE(startsWith(name, "Env2_")) << k << " " << name;
        else if (k < 54)
            EXPECT_TRUE(startsWith(name, "LFO_")) << k << " " << name;
        else if (k < 96)
            EXPECT_FALSE(startsWith(name, "Env") || startsWith(name, "LFO_") || startsWith(name, "Filter_")) << name;
        else
            EXPECT_TRUE(startsWith(name, "Filter_")) << k << " " << name;
    }
    EXPECT_EQ(Name(96), "Filter_K");
    EXPECT_EQ(Name(54 + 19), "Freq");
}

TEST_F(VoicesTest, EachVoiceHasTwentyNineInputConnectionsOverItsOwnChannels)
{
    const auto& inputs = mVoices->GetInputConnections();
    ASSERT_EQ(inputs.size(), 8u * 29u);
    std::set<uint32_t> used;
    for (uint32_t v = 0; v < 8; ++v)
    {
        for (uint32_t k = v * 29; k < v * 29 + 29; ++k)
        {
            const uint32_t channel = inputs[k].mContainerInput;
            EXPECT_EQ(channel % 8, v) << "connection " << k;
            EXPECT_TRUE(used.insert(channel).second) << "channel " << channel << " used twice";
            EXPECT_EQ(inputs[k].mKind, dsp::Connection::kKindBlockValue);
            EXPECT_EQ(inputs[k].mCopyMarker, 1);
        }
    }
    EXPECT_EQ(used.size(), 232u);
    // Voice 5 is lane 1 of filter copy 1: its cutoff modulation (filter input 1) is input 44 + 4 + 1.
    EXPECT_EQ(inputs[5 * 29 + 22].mMemberInput, 49u);
    EXPECT_EQ(inputs[5 * 29 + 22].mContainerInput, 181u);
    // Seven internal connections and two outputs per voice.
    uint32_t internal = 0;
    for (uint32_t m = 0; m < 5; ++m)
        internal += static_cast<uint32_t>(mVoices->GetInternalConnections(m).size());
    EXPECT_EQ(internal, 56u);
    EXPECT_EQ(mVoices->GetOutputConnections().size(), 16u);
}

TEST_F(VoicesTest, OversamplingFactorsFollowTheHostRate)
{
    mVoices->Prepare(44100.0f, 44);
    const uint32_t low[5] = {2, 2, 2, 1, 2};
    for (uint32_t m = 0; m < 5; ++m)
        EXPECT_EQ(mVoices->GetMember(m).mFactor, low[m]) << m;
    // The oscillators' audio reaches the filter through a factor-2 resampler.
    EXPECT_EQ(mVoices->GetInternalConnections(Voices::kVco)[0].mResampler.GetFactor(), 2u);
    EXPECT_EQ(mVoices->GetMember(Voices::kFilter).mOutputBuffer.size(), 8u * 88u);

    for (const float rate : {88200.0f, 96000.0f, 192000.0f})
    {
        mVoices->Prepare(rate, 44);
        for (uint32_t m = 0; m < 5; ++m)
            EXPECT_EQ(mVoices->GetMember(m).mFactor, 1u) << rate << " member " << m;
    }
}

TEST_F(VoicesTest, SwitchingAVoiceOffDisconnectsOnlyItsInputs)
{
    mVoices->Prepare(48000.0f, 48);
    VoiceChannels channels(48);
    mVoices->SetVoiceInputsEnabled(3, false);
    dsp::RunModule(*mVoices, channels.mContext);
    const auto& env1Inputs = mVoices->GetMember(Voices::kEnv1).mChildInputs;
    EXPECT_EQ(env1Inputs[3 * 7 + 0], nullptr);
    EXPECT_NE(env1Inputs[2 * 7 + 0], nullptr);
    const auto& vcoInputs = mVoices->GetMember(Voices::kVco).mChildInputs;
    EXPECT_EQ(vcoInputs[3 * 18 + 3], nullptr);
    EXPECT_EQ(vcoInputs[4 * 18 + 3], channels.mInPtr[56 + 4]) << "the oscillators run at the host rate";
    mVoices->SetVoiceInputsEnabled(3, true);
    dsp::RunModule(*mVoices, channels.mContext);
    EXPECT_NE(env1Inputs[3 * 7 + 0], nullptr);
}

TEST_F(VoicesTest, AGatedVoiceSoundsAtItsPitchAndItsEnvelopeRises)
{
    constexpr float rate = 48000.0f;
    constexpr uint32_t block = 48;
    mVoices->ApplyProductDefaults();
    mVoices->Prepare(rate, block);
    Voices& voices = *mVoices;
    // Voice 2 plays 440 Hz on the first oscillator alone, unmodulated, at full level; both envelope
    // gates open, filter open.
    VcoCloner& vco = voices.GetVco();
    constexpr uint32_t own = TolvanVCO::kNumChildParams;
    constexpr uint32_t osc1Volume = 1;
    constexpr uint32_t osc2Volume = 7;
    vco.SetPlainValue(own + TolvanVCO::kFreq, 440.0f);
    vco.SetNormalizedValue(own + TolvanVCO::kComputeOutput, 1.0f);
    vco.SetNormalizedValue(osc1Volume, 1.0f);
    vco.SetNormalizedValue(osc2Volume, 0.0f);
    for (const uint32_t centred : {TolvanVCO::kOsc1Coarse, TolvanVCO::kOsc1Fine, TolvanVCO::kOsc1ModulationDest})
        vco.SetPlainValue(own + centred, 0.0f);
    voices.GetEnv1().SetNormalizedValue(TolvanEnv::kSustain, 1.0f);
    voices.GetEnv1().SetPlainValue(TolvanEnv::kTolvanGateIn, 1.0f);
    voices.GetEnv2().SetPlainValue(TolvanEnv::kTolvanGateIn, 1.0f);
    voices.GetFilter().SetNormalizedValue(TolvanVCFVec<1>::kCutoff, 1.0f);
    const std::vector<uint32_t> active{2};
    const std::vector<uint32_t> usable{0, 1, 2, 3, 4, 5, 6, 7};
    voices.InstallVoiceHooks(&active, &usable);

    VoiceChannels channels(block);
    std::vector<float> audio, envelope;
    for (int b = 0; b < 500; ++b)
    {
        ASSERT_TRUE(dsp::RunModule(voices, channels.mContext));
        audio.insert(audio.end(), channels.Out(8 + 2), channels.Out(8 + 2) + block);
        envelope.push_back(channels.Out(2)[0]);
    }
    for (const float sample : audio)
        ASSERT_TRUE(std::isfinite(sample));
    const std::size_t window = 4800;  // 44 periods of 440 Hz
    const float* tail = audio.data() + audio.size() - window;
    const double fundamental = dsp::testing::MeasureTone(tail, window, 440.0, rate).mAmplitude;
    EXPECT_GT(fundamental, 0.1);
    for (const double other : {220.0, 415.3, 466.2, 880.0})
        EXPECT_GT(fundamental, 2.0 * dsp::testing::MeasureTone(tail, window, other, rate).mAmplitude) << other;
    EXPECT_EQ(envelope.front(), 0.0f);
    EXPECT_GT(envelope.back(), 0.1f) << "the first envelope reaches output 2";
    // An inactive voice's envelope is not rendered.
    EXPECT_EQ(channels.Out(5)[0], 0.0f);
}

TEST_F(VoicesTest, EveryVoicesAudioPassesItsOwnResamplersBitForBit)
{
    // The voices' audio connections run side by side in lanes; each voice must still get exactly
    // what a resampler of its own gives: the oscillator's audio up into the filter, the filter's
    // output down to the block's output. Checked with the wide lanes allowed and forbidden.
    constexpr float rate = 48000.0f;
    constexpr uint32_t block = 48;
    for (const bool avx2 : {true, false})
    {
        SCOPED_TRACE(avx2 ? "AVX2 allowed" : "AVX2 forbidden");
        const bool avx2Before = dsp::AllowAvx2(avx2);
        mVoices = std::make_unique<Voices>();
        Voices& voices = *mVoices;
        voices.ApplyProductDefaults();
        voices.Prepare(rate, block);
        VcoCloner& vco = voices.GetVco();
        constexpr uint32_t own = TolvanVCO::kNumChildParams;
        vco.SetNormalizedValue(own + TolvanVCO::kComputeOutput, 1.0f);
        vco.SetNormalizedValue(1, 1.0f);  // "Osc1_Volume"
        for (uint32_t v = 0; v < Voices::kNumVoices; ++v)
            vco.GetCopy(v).SetPlainValue(own + TolvanVCO::kFreq, 110.0f * static_cast<float>(v + 1) + 3.0f * v * v);
        voices.GetEnv1().SetPlainValue(TolvanEnv::kTolvanGateIn, 1.0f);
        voices.GetEnv2().SetPlainValue(TolvanEnv::kTolvanGateIn, 1.0f);
        voices.GetFilter().SetNormalizedValue(TolvanVCFVec<1>::kCutoff, 0.7f);
        const std::vector<uint32_t> active{0, 2, 3, 5, 6};
        const std::vector<uint32_t> usable{0, 1, 2, 3, 4, 5, 6, 7};
        voices.InstallVoiceHooks(&active, &usable);

        std::vector<dsp::Resampler> up(Voices::kNumVoices, dsp::Resampler(2, dsp::Resampler::kKindIIR, block));
        std::vector<dsp::Resampler> down(up);
        std::vector<float> upsampled(2 * block), output(block);
        const auto& vcoOutputs = voices.GetMember(Voices::kVco).mChildOutputs;
        const auto& filterInputs = voices.GetMember(Voices::kFilter).mChildInputs;
        const auto& filterOutputs = voices.GetMember(Voices::kFilter).mChildOutputs;
        VoiceChannels channels(block);
        for (int b = 0; b < 40; ++b)
        {
            ASSERT_TRUE(dsp::RunModule(voices, channels.mContext));
            for (uint32_t v = 0; v < Voices::kNumVoices; ++v)
            {
                up[v].Upsample(vcoOutputs[v], upsampled.data(), block);
                const float* filterIn = filterInputs[Voices::FilterInput(v, 0)];
                ASSERT_EQ(std::memcmp(filterIn, upsampled.data(), sizeof(float) * 2 * block), 0) << b << " " << v;
                const uint32_t lane = (v / Voices::kFilterLanes) * TolvanVCFVec<1>::kNumOutputs + v % Voices::kFilterLanes;
                down[v].Downsample(filterOutputs[lane], output.data(), block);
                ASSERT_EQ(std::memcmp(channels.Out(8 + v), output.data(), sizeof(float) * block), 0) << b << " " << v;
            }
        }
        // The voices really differ, so that a voice landing in another's lane would show.
        EXPECT_NE(std::memcmp(channels.Out(8), channels.Out(9), sizeof(float) * block), 0);
        EXPECT_NE(std::memcmp(vcoOutputs[3], vcoOutputs[4], sizeof(float) * block), 0);
        dsp::AllowAvx2(avx2Before);
    }
}

TEST_F(VoicesTest, ParameterWritesReachEveryVoiceCopy)
{
    mVoices->SetNormalizedValue(96, 0.3f);
    EXPECT_EQ(mVoices->GetFilter().GetCopy(1).GetNormalizedValue(0), 0.3f);
    EXPECT_EQ(mVoices->GetNormalizedValue(96), 0.3f);
    mVoices->SetPlainValue(54 + 19, 220.0f);
    for (uint32_t v = 0; v < 8; ++v)
        EXPECT_EQ(mVoices->GetVco().GetCopy(v).GetPlainValue(19), 220.0f) << v;
}

} // namespace
} // namespace Norvane::Processor
