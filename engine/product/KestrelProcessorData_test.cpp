// The product's data parameters through the loaded engine library: which blocks from the editor are
// taken, and the display feedback blocks the engine sends while the editor is visible.
#include "engine/product/KestrelProcessor.h"
#include "engine/product/ProductRenderSupport.h"
#include "engine/product/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace Norvane::Processor {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kModFunction1 = 14640;
constexpr uint32_t kGateSteps1 = 14643;
constexpr uint32_t kGateTies4 = 14650;
constexpr uint32_t kRhythm1 = 14651;
constexpr uint32_t kRemapWheel = 14655;
constexpr uint32_t kPolyMaxCpu = 14661;
constexpr uint32_t kFeedbackChunkId = 14662;
constexpr uint32_t kFloatFeedbacksId = 14663;
constexpr uint32_t kDestAssignedId = 14664;
constexpr uint32_t kFxOrder = 14665;
constexpr uint32_t kDispPitchOsc1 = 14684;
constexpr uint32_t kDispEnv2 = 14689;

/// u32 count, then `records` records of 12 bytes (x, y, tension), cut or padded to `size` bytes.
Bytes PointBlock(uint32_t count, uint32_t records, size_t size)
{
    Bytes block(4 + 12 * records, 0);
    std::memcpy(block.data(), &count, 4);
    for (uint32_t k = 0; k < records; ++k)
    {
        const float point[3] = {static_cast<float>(k) / std::max(records, 1u), 0.5f, 0.0f};
        std::memcpy(block.data() + 4 + 12 * k, point, sizeof point);
    }
    Bytes sized(size, 0);
    std::memcpy(sized.data(), block.data(), std::min(size, block.size()));
    return sized;
}

class ProductData : public ::testing::Test
{
protected:
    bool Send(uint32_t id, Bytes block)
    {
        auto size = static_cast<uint32_t>(block.size());
        return mProcessor->SetParameterData(id, block.empty() ? nullptr : block.data(), &size);
    }

    testing::EngineEnvironment mEnvironment;
    testing::LoadedEngineLibrary mLibrary;
    testing::LoadedEngineLibrary::ProcessorPtr mProcessor = mLibrary.Create();
};

TEST_F(ProductData, PointBlocksAreTakenWhenTheyHoldTheirCount)
{
    const struct
    {
        uint32_t mId;
        Bytes mBlock;
        bool mTaken;
    } cases[] = {
        {kRemapWheel, PointBlock(0, 0, 4), true},              // an empty curve
        {kRemapWheel, PointBlock(2, 2, 28), true},
        {kRemapWheel + 5, PointBlock(2, 2, 28), true},         // aftertouch curve
        {kRemapWheel, PointBlock(2, 2, 27), false},            // one byte short
        {kRemapWheel, PointBlock(0, 0, 3), false},             // no count
        {kRemapWheel, PointBlock(0xFFFFFFFFu, 0, 4), false},   // 4 + 12 x count overflows 32 bits
        {kRemapWheel, PointBlock(0x15555556u, 0, 8), false},   // wraps to 4 + 8 in 32 bits
        {kModFunction1, PointBlock(3, 3, 40), true},
        {kModFunction1 + 2, PointBlock(3, 3, 39), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Send(c.mId, c.mBlock), c.mTaken) << c.mId << " size " << c.mBlock.size();
}

TEST_F(ProductData, GateBlocksMustBeThirtyTwoBytes)
{
    EXPECT_TRUE(Send(kGateSteps1, Bytes(32, 1)));
    EXPECT_FALSE(Send(kGateSteps1, Bytes(33, 1)));
    EXPECT_FALSE(Send(kGateSteps1, Bytes(31, 1)));
    EXPECT_TRUE(Send(kGateTies4, Bytes(32, 0)));
    EXPECT_FALSE(Send(kGateTies4, {}));
}

TEST_F(ProductData, EngineFeedbackIdsAndValueParametersAreRoutedAsStated)
{
    EXPECT_FALSE(Send(kFeedbackChunkId, Bytes(1280, 0)));
    EXPECT_TRUE(Send(kFloatFeedbacksId, Bytes(96, 0)));
    EXPECT_TRUE(Send(kDestAssignedId, Bytes(157, 0)));
    EXPECT_FALSE(Send(14632, Bytes(4, 0)));  // "Macro1"
    EXPECT_FALSE(Send(kPolyMaxCpu, Bytes(4, 0)));
    EXPECT_FALSE(Send(100, Bytes(4, 0)));    // a module parameter
    EXPECT_TRUE(Send(kRhythm1, Bytes(16, 1)));
    EXPECT_TRUE(Send(kFxOrder, Bytes{3, 2, 1, 0}));
}

TEST_F(ProductData, PerVoiceBlocksSetAtMostEightVoices)
{
    std::vector<float> values(12, 0.25f);
    Bytes block(values.size() * 4);
    std::memcpy(block.data(), values.data(), block.size());
    EXPECT_TRUE(Send(kDispPitchOsc1, Bytes(block.begin(), block.begin() + 12)));
    // Twelve values: the four beyond the eighth voice have no voice and are dropped.
    for (uint32_t id = kDispPitchOsc1; id <= 14690; ++id)
        EXPECT_TRUE(Send(id, block)) << id;
    EXPECT_TRUE(Send(kDispEnv2, {}));
}

TEST_F(ProductData, VisibleEditorReceivesChunkFloatsAndAssignedMapOnlyWhenItChanges)
{
    testing::ProductPlayer player(*mProcessor);
    player.Set("GUI Visible", 1.0f);
    testing::RenderedAudio audio;
    std::map<uint32_t, std::vector<uint64_t>> sizes;
    const auto run = [&](int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            player.RenderBlock(audio);
            const ParameterDataPacket* packets = nullptr;
            int32_t count = 0;
            if (mProcessor->PopOutputDataPackets(&packets, &count))
                for (int32_t k = 0; k < count; ++k)
                    sizes[packets[k].mIndex].push_back(packets[k].mSize);
        }
    };
    run(64);
    EXPECT_EQ(sizes[kFeedbackChunkId], (std::vector<uint64_t>{1280, 1280}));
    EXPECT_EQ(sizes[kFloatFeedbacksId], (std::vector<uint64_t>{96, 96}));
    EXPECT_EQ(sizes[kDestAssignedId], (std::vector<uint64_t>{157}));

    // A live route changes the map once.
    player.Set("Modulations_Dst22_Src1_Amount", 0.9f);
    run(64);
    EXPECT_EQ(sizes[kDestAssignedId].size(), 2u);

    // Hidden: nothing is sent.
    sizes.clear();
    player.Set("GUI Visible", 0.0f);
    run(64);
    EXPECT_TRUE(sizes.empty());
}

} // namespace
} // namespace Norvane::Processor
