#include "engine/effects/eq/ParamEq.h"

#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/dsp/testsupport/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Norvane::dsp {
namespace {

using testing::BlockRunner;
using Eq = ParamEq<5>;

TEST(ParamEqModule, BellPlusTwentyWithScaleOneGivesTenAtItsCutoff)
{
    Eq eq("ParamEq");
    eq.SetPlainValue(Eq::kScale, 1.0f);
    eq.SetPlainValue(Eq::kFirstOn + 1, 1.0f);
    eq.SetPlainValue(Eq::kFirstMode + 1, 4.0f);  // bell
    eq.SetPlainValue(Eq::kFirstGain + 1, 20.0f);
    eq.SetPlainValue(Eq::kFirstCutoff + 1, 1000.0f);
    eq.SetPlainValue(Eq::kFirstQ + 1, 1.0f);
    eq.Prepare(48000.0f, 64);
    BlockRunner runner(2, 2, 64);
    std::vector<std::vector<float>> out;
    runner.RunBlocks(eq, 1500, {0, 1}, [](uint32_t, std::size_t k) {
        return 0.05f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * double(k) / 48000.0));
    }, out);
    for (const auto& channel : out)
    {
        const auto tone = testing::MeasureTone(channel.data() + channel.size() - 48000, 48000, 1000.0, 48000.0);
        EXPECT_NEAR(tone.mAmplitude / 0.05, 10.0, 0.01);
    }
}

TEST(ParamEqModule, InitialStateWithEveryBandOffPassesTheInput)
{
    Eq eq("ParamEq");
    eq.Prepare(48000.0f, 64);
    BlockRunner runner(2, 2, 64);
    std::vector<std::vector<float>> out;
    auto source = [](uint32_t c, std::size_t k) { return c == 0 ? 0.3f : -0.2f * static_cast<float>(k % 7); };
    runner.RunBlocks(eq, 3, {0, 1}, source, out);
    for (std::size_t k = 0; k < out[0].size(); ++k)
    {
        ASSERT_EQ(out[0][k], source(0, k));
        ASSERT_EQ(out[1][k], source(1, k));
    }
}

} // namespace
} // namespace Norvane::dsp
