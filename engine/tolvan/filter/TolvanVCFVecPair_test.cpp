// Two filters run together (RunPair, whose solver loops run as eight lanes) against the same two
// filters run one after the other: outputs and solver state must agree bit for bit, on the AVX2
// path and on the SSE2 baseline.
#include "engine/dsp/CpuFeatures.h"
#include "engine/tolvan/filter/VcfTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>

using namespace Norvane::Processor;
using namespace Norvane::Processor::testing;

namespace {

constexpr float kFs = 96000.0f;
constexpr uint32_t kMaxBlock = 96;

bool SameBits(const float* a, const float* b, std::size_t count)
{
    return std::memcmp(a, b, count * sizeof(float)) == 0;
}

/// One filter run the usual way and its twin run through RunPair.
struct Twin
{
    explicit Twin(const std::vector<uint32_t>& inactive)
        : mReference(kFs, kMaxBlock, inactive), mPaired(kFs, kMaxBlock, inactive)
    {
        // The same noise floor in both.
        mPaired.mFilter->mRandomState = mReference.mFilter->mRandomState;
    }
    void SetPlain(uint32_t index, float value)
    {
        mReference.SetPlain(index, value);
        mPaired.SetPlain(index, value);
    }
    VcfHarness mReference;
    VcfHarness mPaired;
};

struct Scenario
{
    std::string mName;
    std::function<void(Twin& a, Twin& b)> mSetUp;
    /// Input amplitude of each filter's lanes.
    float mLevelA = 1.0f;
    float mLevelB = 1.0f;
    std::vector<uint32_t> mInactiveA = {};
    std::vector<uint32_t> mInactiveB = {};
    /// Between blocks, ResetLane of this lane of filter B (and a new start value), every third block.
    int mResetLaneB = -1;
    /// Changes made before block 7 (the drive and mix smoothers move from there).
    std::function<void(Twin& a, Twin& b)> mMidway = {};
    /// Input level of filter A's lanes, on top of mLevelA.
    std::array<float, 4> mLaneLevelA = {1.0f, 1.0f, 1.0f, 1.0f};
    /// Lanes of filter B (bit l for lane l) whose audio input is taken away in a block.
    std::function<uint32_t(std::size_t block)> mDisconnectedB = {};
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.mName;
}

class TolvanVCFVecPair : public ::testing::TestWithParam<std::tuple<Scenario, bool>>
{
protected:
    Norvane::dsp::ScopedAvx2Permission mAvx2{std::get<1>(GetParam())};
};

void ExpectSameCore(const TolvanVCFCore& reference, const TolvanVCFCore& paired, const std::string& where)
{
    const auto same = [&](const float* a, const float* b, const char* field) {
        EXPECT_TRUE(SameBits(a, b, 4)) << where << " " << field;
    };
    same(reference.mIntegrator1, paired.mIntegrator1, "s1");
    same(reference.mIntegrator2, paired.mIntegrator2, "s2");
    same(reference.mIntegrator2Prev, paired.mIntegrator2Prev, "previous s2");
    same(reference.mIntegrator1Next, paired.mIntegrator1Next, "s1 candidate");
    same(reference.mIntegrator2Next, paired.mIntegrator2Next, "s2 candidate");
    same(reference.mHighNode, paired.mHighNode, "hp");
    same(reference.mLowNode, paired.mLowNode, "lp");
    same(reference.mBandNode, paired.mBandNode, "bp");
    same(reference.mGain, paired.mGain, "g");
    same(reference.mFeedbackState, paired.mFeedbackState, "S");
    same(reference.mFeedbackCurrent, paired.mFeedbackCurrent, "W");
    same(reference.mFollowerEstimate, paired.mFollowerEstimate, "remembered estimate");
    same(reference.mFollowerValue, paired.mFollowerValue, "remembered lookup");
    EXPECT_EQ(reference.mFollowerValid, paired.mFollowerValid) << where;
    EXPECT_EQ(reference.mResidualEvaluations, paired.mResidualEvaluations) << where;
}

/// The output section's state: both shelves and the drive's previous input.
void ExpectSameOutputSection(const Vcf& reference, const Vcf& paired, const std::string& where)
{
    EXPECT_TRUE(SameBits(reference.mPreShelf.mState1, paired.mPreShelf.mState1, 4)) << where << " pre-shelf";
    EXPECT_TRUE(SameBits(reference.mPreShelf.mState2, paired.mPreShelf.mState2, 4)) << where << " pre-shelf";
    EXPECT_TRUE(SameBits(reference.mPostShelf.mState1, paired.mPostShelf.mState1, 4)) << where << " post-shelf";
    EXPECT_TRUE(SameBits(reference.mPostShelf.mState2, paired.mPostShelf.mState2, 4)) << where << " post-shelf";
    EXPECT_EQ(std::memcmp(reference.mDrivePrev, paired.mDrivePrev, sizeof reference.mDrivePrev), 0)
        << where << " previous drive input";
    EXPECT_EQ(reference.mRandomState, paired.mRandomState) << where << " noise generator";
}

/// The lane buffers, which a block without active lanes solves again.
void ExpectSameLaneBuffers(const Vcf& reference, const Vcf& paired, uint32_t n, const std::string& where)
{
    for (uint32_t lane = 0; lane < 4; ++lane)
        EXPECT_TRUE(SameBits(reference.mLaneBuffer[lane], paired.mLaneBuffer[lane], n)) << where << " lane buffer " << lane;
}

TEST_P(TolvanVCFVecPair, EqualsTheTwoFiltersRunOneAfterTheOther)
{
    const Scenario& scenario = std::get<0>(GetParam());
    Twin a(scenario.mInactiveA);
    Twin b(scenario.mInactiveB);
    a.SetPlain(Vcf::kCutoff, 700.0f);
    a.SetPlain(Vcf::kResonance, 0.4f);
    b.SetPlain(Vcf::kCutoff, 2600.0f);
    b.SetPlain(Vcf::kResonance, 0.85f);
    scenario.mSetUp(a, b);

    // The audio inputs of filter B's two runners, to take lanes away and give them back.
    float* audioB[2][4];
    for (uint32_t lane = 0; lane < 4; ++lane)
    {
        audioB[0][lane] = b.mReference.mRunner.In(lane);
        audioB[1][lane] = b.mPaired.mRunner.In(lane);
    }

    std::mt19937 random(77);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Odd lengths, a single sample and full blocks.
    const uint32_t lengths[] = {96, 1, 37, 96, 5, 64, 96, 17, 96, 96, 3, 96};
    for (std::size_t block = 0; block < 3 * std::size(lengths); ++block)
    {
        const uint32_t n = lengths[block % std::size(lengths)];
        if (block == 7 && scenario.mMidway)
            scenario.mMidway(a, b);
        if (scenario.mDisconnectedB)
        {
            const uint32_t away = scenario.mDisconnectedB(block);
            for (int h = 0; h < 2; ++h)
                for (uint32_t lane = 0; lane < 4; ++lane)
                    (h == 0 ? b.mReference : b.mPaired).mRunner.Context().mInputs[Vcf::kAudioInput + lane] =
                        (away >> lane) & 1u ? nullptr : audioB[h][lane];
        }
        if (scenario.mResetLaneB >= 0 && block % 3 == 2)
            for (VcfHarness* h : {&b.mReference, &b.mPaired})
            {
                h->mFilter->ResetLane(static_cast<uint32_t>(scenario.mResetLaneB));
                h->mFilter->mIntegrator1[scenario.mResetLaneB] = h->mFilter->LaneStartValue(0.0f, 0.0f, 0);
            }
        for (Twin* twin : {&a, &b})
        {
            const float level = twin == &a ? scenario.mLevelA : scenario.mLevelB;
            for (uint32_t lane = 0; lane < 4; ++lane)
                for (uint32_t i = 0; i < n && twin->mReference.mRunner.In(lane) != nullptr; ++i)
                {
                    const float x = (twin == &a ? scenario.mLaneLevelA[lane] : 1.0f) * level * noise(random);
                    twin->mReference.mRunner.In(lane)[i] = x;
                    twin->mPaired.mRunner.In(lane)[i] = x;
                }
            for (uint32_t lane = 0; lane < 4; ++lane)
                for (uint32_t i = 0; i < n; ++i)
                {
                    // A falling envelope for the filters whose cutoff follows it.
                    const float envelope = 1.0f - static_cast<float>(i) / static_cast<float>(n);
                    twin->mReference.mRunner.In(Vcf::kEnv1Input + lane)[i] = envelope;
                    twin->mPaired.mRunner.In(Vcf::kEnv1Input + lane)[i] = envelope;
                }
            twin->mReference.mRunner.Context().mNumSamples = n;
            twin->mPaired.mRunner.Context().mNumSamples = n;
        }
        ASSERT_TRUE(a.mReference.mRunner.Run(*a.mReference.mFilter));
        ASSERT_TRUE(b.mReference.mRunner.Run(*b.mReference.mFilter));
        ASSERT_TRUE(Vcf::RunPair(*a.mPaired.mFilter, a.mPaired.mRunner.Context(), *b.mPaired.mFilter,
                                 b.mPaired.mRunner.Context()));

        const std::string where = scenario.mName + " block " + std::to_string(block);
        for (Twin* twin : {&a, &b})
        {
            const std::string which = where + (twin == &a ? " filter A" : " filter B");
            for (uint32_t output = 0; output < Vcf::kNumOutputs; ++output)
            {
                const float* expected = twin->mReference.mRunner.Out(output);
                if (expected != nullptr)
                {
                    EXPECT_TRUE(SameBits(expected, twin->mPaired.mRunner.Out(output), n)) << which << " output " << output;
                }
            }
            ExpectSameCore(*twin->mReference.mFilter, *twin->mPaired.mFilter, which);
            ExpectSameOutputSection(*twin->mReference.mFilter, *twin->mPaired.mFilter, which);
            ExpectSameLaneBuffers(*twin->mReference.mFilter, *twin->mPaired.mFilter, n, which);
            EXPECT_FALSE(twin->mPaired.mFilter->IsFirstBlock()) << which;
        }
        if (HasFailure())
            return;
    }
}

const Scenario kScenarios[] = {
    {"AllLanes", [](Twin&, Twin&) {}},
    // One filter on its noise floor, the other loud (diodes and rail).
    {"QuietAndLoud",
     [](Twin& a, Twin&) {
         a.SetPlain(Vcf::kCutoff, 8.0f);
     },
     0.0f, 6.0f},
    {"InactiveLanesAndBandPass",
     [](Twin& a, Twin& b) {
         a.SetPlain(Vcf::kFilterType, 1.0f);
         b.SetPlain(Vcf::kMix, 0.6f);
         b.mReference.mRunner.Context().mOutputs[2] = nullptr;
         b.mPaired.mRunner.Context().mOutputs[2] = nullptr;
     },
     1.0f, 1.0f, {}, {1, 3}},
    {"EnvelopeModulationAndDispersion",
     [](Twin& a, Twin& b) {
         for (Twin* twin : {&a, &b})
         {
             twin->SetPlain(Vcf::kModSource, 1.0f);
             twin->SetPlain(Vcf::kModAmount, 0.4f);
             for (VcfHarness* h : {&twin->mReference, &twin->mPaired})
                 for (uint32_t lane = 0; lane < 4; ++lane)
                     h->mRunner.Connect(Vcf::kEnv1Input + lane, 0.0f);
         }
         b.SetPlain(Vcf::kDispCutoffAmount, 1.0f);
         b.SetPlain(Vcf::kDispConfCutoff0 + 1, -1.0f);
         b.SetPlain(Vcf::kDispDriveAmount, 1.0f);
         b.SetPlain(Vcf::kDispConfDrive0 + 2, 0.7f);
     },
     1.0f, 1.0f, {}, {}, -1,
     // The drive and the mix glide to new values.
     [](Twin& a, Twin& b) {
         a.SetPlain(Vcf::kOverdrive, 4.0f);
         b.SetPlain(Vcf::kOverdrive, -20.0f);
         b.SetPlain(Vcf::kMix, 0.3f);
     }},
    // Filter B loses lanes, then all of them (its solver runs on in the lane buffers), and gets
    // them back, block lengths changing meanwhile.
    {"ChangingActiveLanes",
     [](Twin&, Twin& b) { b.SetPlain(Vcf::kMix, 0.5f); },
     1.0f, 1.0f, {}, {}, -1, {}, {1.0f, 1.0f, 1.0f, 1.0f},
     [](std::size_t block) -> uint32_t {
         const uint32_t pattern[] = {0x0, 0x0, 0x5, 0xF, 0xF, 0x0, 0xE, 0xF, 0x1, 0x0, 0xF};
         return pattern[block % std::size(pattern)];
     }},
    // Lanes on the noise floor at a low cutoff (the drive's steps are tiny there: tanh of the
    // midpoint) beside a loud one in the same filter.
    {"TinyAndLargeDriveSteps",
     [](Twin& a, Twin&) {
         a.SetPlain(Vcf::kCutoff, 8.0f);
         a.SetPlain(Vcf::kOverdrive, 5.0f);
     },
     1.0f, 1.0f, {}, {}, -1, {}, {0.0f, 0.0f, 6.0f, 0.0f}},
    // A voice start in one filter between blocks: its remembered lookup misses, the other's holds.
    {"LaneResetInOneFilter", [](Twin&, Twin&) {}, 2.0f, 2.0f, {}, {}, 1},
    // Different buffer tables in the two halves of the lanes.
    {"DifferentTables",
     [](Twin&, Twin& b) {
         for (VcfHarness* h : {&b.mReference, &b.mPaired})
             h->mFilter->SetBufferTablesForTest(Vcf::LinearBufferTable(-0.68211f, -0.65f, 1.0f, 31500.0f),
                                                Vcf::LinearBufferTable(0.68643f, 0.66527f, 0.9665f, 200000.0f));
     }},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, TolvanVCFVecPair, ::testing::Combine(::testing::ValuesIn(kScenarios), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<TolvanVCFVecPair::ParamType>& info) {
                             return std::get<0>(info.param).mName + (std::get<1>(info.param) ? "_Avx2" : "_Sse2");
                         });

} // namespace

TEST(TolvanVCFCorePair, EachCoreKeepsItsOwnSecantStepAndRememberedLookup)
{
    // Core A stands still (g = 0: the first estimate is exact, no secant step) for the first part of
    // every block and then moves; core B is driven hard all the time. Both against StepV.
    UseEngineResources();
    for (const bool avx2 : {false, true})
    {
        const bool before = Norvane::dsp::AllowAvx2(avx2);
        Vcf referenceA("A"), referenceB("B"), pairedA("A"), pairedB("B");
        const float resonanceA[4] = {0.2f, 0.5f, 0.7f, 0.95f};
        const float resonanceB[4] = {0.9f, 0.3f, 0.6f, 0.1f};
        for (Vcf* core : {&referenceA, &referenceB, &pairedA, &pairedB})
        {
            core->Prepare(kFs, static_cast<int>(kMaxBlock));
            core->UpdateBlockCoefficients(core == &referenceA || core == &pairedA ? resonanceA : resonanceB);
        }
        constexpr uint32_t kLength = 41;
        alignas(16) float input[2][4 * kLength];
        alignas(16) float gain[2][4 * kLength];
        alignas(16) float mix[4 * kLength];
        alignas(16) float output[2][4 * kLength];
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int block = 0; block < 6; ++block)
        {
            for (uint32_t i = 0; i < 4 * kLength; ++i)
            {
                input[0][i] = i < 4 * 20 ? 0.0f : noise(random);
                gain[0][i] = i < 4 * 20 ? 0.0f : 0.05f;
                input[1][i] = 6.0f * noise(random);
                gain[1][i] = 0.3f + 0.2f * noise(random);
                mix[i] = 0.5f + 0.5f * noise(random);
            }
            if (block == 3)
            {
                // A voice start in core B only: its remembered lookup misses, A's holds.
                referenceB.ResetLane(2);
                pairedB.ResetLane(2);
            }
            const uint64_t evaluationsA = referenceA.mResidualEvaluations;
            const uint64_t evaluationsB = referenceB.mResidualEvaluations;
            float expected[2][4 * kLength];
            for (int c = 0; c < 2; ++c)
            {
                Vcf& core = c == 0 ? referenceA : referenceB;
                for (uint32_t i = 0; i < kLength; ++i)
                {
                    core.Step(input[c] + 4 * i, gain[c] + 4 * i);
                    for (uint32_t lane = 0; lane < 4; ++lane)
                    {
                        const float m = mix[4 * i + lane];
                        expected[c][4 * i + lane] = c == 1 ? core.mBandNode[lane]
                                                           : m * core.mHighNode[lane] + (1.0f - m) * core.mLowNode[lane];
                    }
                }
            }
            TolvanVCFCore::BlockLanes lanesA{input[0], gain[0], mix, output[0], false};
            TolvanVCFCore::BlockLanes lanesB{input[1], gain[1], mix, output[1], true};
            TolvanVCFCore::SolvePair(pairedA, lanesA, pairedB, lanesB, kLength);

            const std::string where = std::string(avx2 ? "AVX2" : "SSE2") + " block " + std::to_string(block);
            EXPECT_LT(referenceA.mResidualEvaluations - evaluationsA, 3u * kLength) << where;
            EXPECT_EQ(referenceB.mResidualEvaluations - evaluationsB, 3u * kLength) << where;
            EXPECT_TRUE(SameBits(expected[0], output[0], 4 * kLength)) << where;
            EXPECT_TRUE(SameBits(expected[1], output[1], 4 * kLength)) << where;
            ExpectSameCore(referenceA, pairedA, where + " core A");
            ExpectSameCore(referenceB, pairedB, where + " core B");
        }
        Norvane::dsp::AllowAvx2(before);
    }
}
