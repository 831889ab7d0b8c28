// The product's sound, measured on rendered audio: pitch, voices, stealing, releases, the voice
// mix constants and unison. Pitch and the voice count are measured through the built engine
// library as a host loads it; the mix is checked in process, where the product's buffers can be
// read next to the output.
#include "engine/module/DsplibProcessor.h"
#include "engine/product/KestrelProcessor.h"
#include "engine/product/ProductRenderSupport.h"
#include "engine/product/ProductTestSupport.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Norvane::Processor {
namespace {

using testing::ProductPlayer;
using testing::RenderedAudio;
using Adapter = DsplibProcessor<KestrelProcessor, 1>;

constexpr uint8_t kChord[8] = {48, 52, 55, 59, 60, 64, 67, 71};

double Cents(double frequency, double reference)
{
    return 1200.0 * std::log2(frequency / reference);
}

// ----- through the loaded engine library -------------------------------------------------------

class ProductSoundLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mProcessor = mLibrary.Create();
        mPlayer = std::make_unique<ProductPlayer>(*mProcessor);
        mPlayer->ApplyPatch(testing::PatchPath("init.patch"));
    }

    testing::EngineEnvironment mEnvironment;
    testing::LoadedEngineLibrary mLibrary;
    testing::LoadedEngineLibrary::ProcessorPtr mProcessor;
    std::unique_ptr<ProductPlayer> mPlayer;
};

TEST_F(ProductSoundLibrary, InitPatchPlaysA4At440HzWithinOneCent)
{
    RenderedAudio audio;
    mPlayer->NoteOn(69);
    mPlayer->Render(0.6, audio);
    ASSERT_GT(audio.Peak(0.2, 0.6), 0.01f);
    EXPECT_NEAR(Cents(audio.ZeroCrossingFrequency(0.2, 0.6), 440.0), 0.0, 1.0);
}

TEST_F(ProductSoundLibrary, OctavesAndMasterTuneMoveThePitch)
{
    RenderedAudio audio;
    mPlayer->NoteOn(57);
    mPlayer->Render(0.5, audio);
    EXPECT_NEAR(Cents(audio.ZeroCrossingFrequency(0.2, 0.5), 220.0), 0.0, 1.0);

    // "MasterTuneFactor" at its top is the factor 1.0909091.
    RenderedAudio tuned;
    mPlayer->Set("MasterTuneFactor", 1.0f);
    mPlayer->Render(0.5, tuned);
    EXPECT_NEAR(Cents(tuned.ZeroCrossingFrequency(0.2, 0.5), 220.0 * 1.0909091), 0.0, 1.0);
}

TEST_F(ProductSoundLibrary, ReleasedNotesEndInSilence)
{
    RenderedAudio audio;
    for (uint8_t note : kChord)
        mPlayer->NoteOn(note);
    mPlayer->Render(0.3, audio);
    for (uint8_t note : kChord)
        mPlayer->NoteOff(note);
    mPlayer->Render(2.0, audio);
    EXPECT_GT(audio.Peak(0.1, 0.3), 0.05f);
    EXPECT_EQ(audio.Peak(1.8, 2.3), 0.0f);
}

// ----- in process ------------------------------------------------------------------------------

class ProductSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::BuildEngineTables();
        mAdapter = std::make_unique<Adapter>();
        mPlayer = std::make_unique<ProductPlayer>(*mAdapter);
        mPlayer->ApplyPatch(testing::PatchPath("init.patch"));
    }
    KestrelProcessor& Product() { return mAdapter->GetProcessor(); }
    uint32_t ActiveVoices() { return static_cast<uint32_t>(Product().GetActiveVoices().size()); }

    testing::EngineEnvironment mEnvironment;
    std::unique_ptr<Adapter> mAdapter;
    std::unique_ptr<ProductPlayer> mPlayer;
};

TEST_F(ProductSound, EightHeldNotesSoundEightVoicesAndANinthSteals)
{
    RenderedAudio audio;
    for (uint8_t note : kChord)
    {
        mPlayer->NoteOn(note);
        mPlayer->Render(0.01, audio);
    }
    mPlayer->Render(0.2, audio);
    ASSERT_EQ(ActiveVoices(), 8u);
    // Every voice carries its own note and sounds.
    for (uint32_t v = 0; v < 8; ++v)
    {
        EXPECT_EQ(Product().GetVoice(v).mInfo.mNote, kChord[v]) << v;
        float peak = 0.0f;
        for (uint32_t i = 0; i < mPlayer->BlockSize(); ++i)
            peak = std::max(peak, std::fabs(Product().GetVoiceAudio(v)[i]));
        EXPECT_GT(peak, 0.1f) << v;
    }

    // The ninth note takes the oldest voice: stopped, then restarted with the new note.
    mPlayer->NoteOn(84);
    mPlayer->Render(0.05, audio);
    EXPECT_EQ(ActiveVoices(), 8u);
    EXPECT_EQ(Product().GetVoice(0).mInfo.mNote, 84);
    for (uint32_t v = 1; v < 8; ++v)
        EXPECT_EQ(Product().GetVoice(v).mInfo.mNote, kChord[v]) << v;
}

TEST_F(ProductSound, AFreshVoiceCountsItsSubOscillatorWrapsFromZero)
{
    mPlayer->Set("SubOsc_Range", 1.0f);  // the sub-oscillator divides by four
    const auto& sub = Product().GetVoicesModule().GetVco().GetCopy(0).GetSubOsc();
    RenderedAudio audio;
    // Leave voice 0 with a wrap count of 2 when its note has ended (the count stands still then).
    bool primed = false;
    for (uint32_t blocks = 1; blocks < 200 && !primed; ++blocks)
    {
        mPlayer->NoteOn(60);
        for (uint32_t b = 0; b < blocks; ++b)
            mPlayer->RenderBlock(audio);
        mPlayer->NoteOff(60);
        for (int b = 0; b < 4000 && ActiveVoices() > 0; ++b)
            mPlayer->RenderBlock(audio);
        primed = ActiveVoices() == 0 && sub.GetWrapCount() == 2;
    }
    ASSERT_TRUE(primed);
    // One block of a new note at 261.6 Hz wraps the master at most once: counted from 0, not from 2.
    mPlayer->NoteOn(60);
    mPlayer->RenderBlock(audio);
    ASSERT_EQ(ActiveVoices(), 1u);
    EXPECT_LE(sub.GetWrapCount(), 1u);
}

TEST_F(ProductSound, StealingAVoiceOfAGroupOfFourStopsTheWholeGroup)
{
    KestrelProcessor& product = Product();
    RenderedAudio audio;
    mPlayer->Render(0.01, audio);
    product.SetUnisonSize(4);
    EngineEvent first{kEngineEventMidi, 0, 0x90, 60, 100};
    EngineEvent second{kEngineEventMidi, 0, 0x90, 64, 100};
    product.HandleNoteEvent(first);
    product.HandleNoteEvent(second);
    ASSERT_EQ(ActiveVoices(), 8u);
    product.StopAndQueue(6, engine::NoteInfo{67, 100, 0, 0});
    for (uint32_t v = 0; v < 8; ++v)
    {
        EXPECT_EQ(product.IsMarkedToStop(v), v >= 4) << v;
        EXPECT_EQ(product.IsChainOffPending(v), v >= 4) << v;
    }
    EXPECT_EQ(product.CountStoppingVoices(), 4u);
}

TEST_F(ProductSound, MixConstantsHold)
{
    // Effects off: the section passes the bus through, so the output is bus x 2.3442287.
    mPlayer->Set("Pan", 0.5f);
    RenderedAudio audio;
    mPlayer->NoteOn(60);
    mPlayer->Render(0.4, audio);
    KestrelProcessor& product = Product();
    ASSERT_EQ(ActiveVoices(), 1u);
    const uint32_t n = mPlayer->BlockSize();
    const uint32_t start = audio.Frames() - n;
    const float* voice = product.GetVoiceAudio(0);
    const float* envelope = product.GetVoiceEnvelope(0);
    const float* gain = product.GetVoiceVcaGain(0);
    const float level = product.GetVoiceLevel(0);
    const float pan = product.GetVoicePan(0);
    EXPECT_FLOAT_EQ(pan, 0.5f * 1.5707964f);
    // "Level" in dB gives 10^(dB / 20 + 0.15).
    const float levelDb = product.GetAdditionalParam(static_cast<uint32_t>(kNumHostControlParams) + static_cast<uint32_t>(kLevel)).GetPlain();
    EXPECT_NEAR(level, std::pow(10.0f, levelDb * 0.05f + 0.15f), 1e-6f);
    for (uint32_t i = 0; i < n; ++i)
    {
        EXPECT_FLOAT_EQ(gain[i], std::max(0.0f, (envelope[i] - 0.0245f) * 1.0251154f)) << i;
        const float bus = PanCos(pan) * voice[i] * level * 0.31622776f;
        EXPECT_NEAR(product.GetBus(0)[i], bus, 1e-6f) << i;
        EXPECT_NEAR(audio.mLeft[start + i], bus * 2.3442287f, 1e-6f) << i;
    }
}

TEST_F(ProductSound, VcaIsClosedBelowTheEnvelopeFloor)
{
    for (float e : {0.0f, 0.01f, 0.0245f})
        EXPECT_EQ(VcaGain(e), 0.0f) << e;
    EXPECT_FLOAT_EQ(VcaGain(1.0f), (1.0f - 0.0245f) * 1.0251154f);
    EXPECT_NEAR(VcaGain(1.0f), 1.0f, 1e-4f);
}

TEST_F(ProductSound, UnisonOfTwoSpreadHalfGivesMirroredGainsAndSharedLevel)
{
    mPlayer->Set("UnisonOn", 1.0f);
    mPlayer->Set("UnisonVoices", 0.0f);
    mPlayer->Set("UnisonSpread", 0.5f);
    RenderedAudio audio;
    mPlayer->NoteOn(60);
    mPlayer->Render(0.1, audio);
    KestrelProcessor& product = Product();
    ASSERT_TRUE(product.IsUnisonOn());
    EXPECT_EQ(product.GetUnisonCount(), 2u);
    EXPECT_FLOAT_EQ(product.GetUnisonGain(), 1.4125376f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(product.GetUnisonLeft(0), 1.5f);
    EXPECT_FLOAT_EQ(product.GetUnisonRight(0), 0.5f);
    EXPECT_FLOAT_EQ(product.GetUnisonLeft(1), 0.5f);
    EXPECT_FLOAT_EQ(product.GetUnisonRight(1), 1.5f);
    // One note sounds on both voices of the group, detuned symmetrically.
    EXPECT_EQ(ActiveVoices(), 2u);
    EXPECT_FLOAT_EQ(product.GetUnisonDetune(0), -product.GetUnisonDetune(1));
    EXPECT_NE(product.GetUnisonDetune(0), 0.0f);
}

TEST(UnisonSpreadGains, CentreVoiceAndOutermostPair)
{
    float left[8] = {}, right[8] = {};
    ComputeUnisonSpreadGains(3, 1.0f, left, right);
    EXPECT_FLOAT_EQ(left[0], 1.0f);
    EXPECT_FLOAT_EQ(right[0], 1.0f);
    EXPECT_FLOAT_EQ(left[1], 2.0f);
    EXPECT_FLOAT_EQ(right[1], 0.0f);
    EXPECT_FLOAT_EQ(left[2], 0.0f);
    EXPECT_FLOAT_EQ(right[2], 2.0f);

    ComputeUnisonSpreadGains(4, 0.75f, left, right);
    // step 0.5: the inner pair at +-0.25, the outer at +-0.75.
    const float expected[4][2] = {{1.25f, 0.75f}, {0.75f, 1.25f}, {1.75f, 0.25f}, {0.25f, 1.75f}};
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_FLOAT_EQ(left[v], expected[v][0]) << v;
        EXPECT_FLOAT_EQ(right[v], expected[v][1]) << v;
    }
}

TEST(VoiceMixPanLaw, PolynomialSineAndCosineMatchTheLibrary)
{
    for (int k = 0; k <= 64; ++k)
    {
        const float theta = 1.5707964f * static_cast<float>(k) / 64.0f;
        EXPECT_NEAR(PanSin(theta), std::sin(theta), 2e-7f) << theta;
        EXPECT_NEAR(PanCos(theta), std::cos(theta), 2e-7f) << theta;
    }
}

} // namespace
} // namespace Norvane::Processor
