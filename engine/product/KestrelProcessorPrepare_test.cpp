// What the product sets up on its modules: the voice LFOs' synchronised-rate lists and the glide
// mode from "Portamento_Mode".
#include "engine/product/KestrelProcessor.h"

#include "engine/product/ProductTestSupport.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <memory>

namespace Norvane::Processor {
namespace {

class KestrelProcessorPrepare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::BuildEngineTables();
        mProcessor = std::make_unique<KestrelProcessor>();
        mProcessor->Prepare(48000.0f, 48);
    }
    testing::EngineEnvironment mEnvironment;
    std::unique_ptr<KestrelProcessor> mProcessor;
};

TEST_F(KestrelProcessorPrepare, VoiceLfosTakeTheSyncedRateListsAtEveryPreparation)
{
    auto& lfo = mProcessor->GetVoicesModule().GetLfo();
    for (uint32_t copy = 0; copy < 8; ++copy)
    {
        // Ten lengths, and the 29-entry source expanded into 87 all-rate steps.
        EXPECT_FLOAT_EQ(lfo.GetCopy(copy).GetParam(TolvanLFO::kRateSynced).mNumSteps, 10.0f) << copy;
        EXPECT_FLOAT_EQ(lfo.GetCopy(copy).GetParam(TolvanLFO::kAllRateSynced).mNumSteps, 87.0f) << copy;
        lfo.GetCopy(copy).SetPlainValue(TolvanLFO::kRateSynced, 4.0f);
        lfo.GetCopy(copy).SetPlainValue(TolvanLFO::kAllRateSynced, 30.0f);
    }
    mProcessor->Prepare(96000.0f, 96);
    for (uint32_t copy = 0; copy < 8; ++copy)
    {
        EXPECT_EQ(lfo.GetCopy(copy).GetPlainValue(TolvanLFO::kRateSynced), 0.0f) << copy;
        EXPECT_EQ(lfo.GetCopy(copy).GetPlainValue(TolvanLFO::kAllRateSynced), 0.0f) << copy;
    }
}

TEST_F(KestrelProcessorPrepare, PortamentoModeSetsTheGlideModeFlag)
{
    const uint32_t id = 14677;  // "Portamento_Mode"
    mProcessor->SetNormalizedValue(id, 1.0f);
    dsp::ProcessContext context;
    context.mNumSamples = 48;
    mProcessor->UpdateParameters(context);
    EXPECT_FALSE(mProcessor->GetGlider().GetModeFlag());
    mProcessor->SetNormalizedValue(id, 0.0f);
    mProcessor->UpdateParameters(context);
    EXPECT_TRUE(mProcessor->GetGlider().GetModeFlag());
}

} // namespace
} // namespace Norvane::Processor
