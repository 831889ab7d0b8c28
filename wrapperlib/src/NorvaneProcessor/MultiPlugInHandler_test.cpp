// Pre-processor and multi handlers: creation by what the module offers, ids after the main
// processor's, values held back while inactive and handed over on activation.

#include "wrapperlib/src/NorvaneProcessor/MultiPlugInHandler.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/CreatePlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/TableProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;
using testing::TableParameter;
using testing::TableProcessor;
using testing::TableProcessorFactory;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

/// A module with a main processor of 100 parameters and, optionally, a pre-processor of 10 whose
/// local parameter 7 is "PresetLoading". Remembers every processor its factories made.
class FakeModule
{
public:
    explicit FakeModule(bool withPreProcessor)
    {
        mFactories.mProcessorFactory = std::make_unique<TableProcessorFactory>([this] {
            mMains.push_back(new TableProcessor(9, TableProcessor::Numbered(100)));
            return mMains.back();
        });
        if (withPreProcessor)
            mFactories.mPreProcessorFactory = std::make_unique<TableProcessorFactory>([this] {
                std::vector<TableParameter> parameters = TableProcessor::Numbered(10, "Q");
                parameters[7].mName = "PresetLoading";
                mPres.push_back(new TableProcessor(9, parameters));
                return mPres.back();
            });
    }

    std::unique_ptr<PlugInHandler> Create() { return CreatePlugInHandler("Fake", 5, mFactories, mPreHandler, nullptr); }
    static MultiPlugInHandler& AsMulti(std::unique_ptr<PlugInHandler>& handler)
    {
        return dynamic_cast<MultiPlugInHandler&>(*handler);
    }

    ProcessorFactoryPair mFactories;
    std::unique_ptr<PrePlugInHandler> mPreHandler;
    std::vector<TableProcessor*> mMains;  // owned by the handlers
    std::vector<TableProcessor*> mPres;
};

ParamDescriptor PreProcessorDesc(int32_t id)
{
    ParamDescriptor desc;
    desc.mTransmission = ParamTransmission::PreProcessor;
    desc.mProcessorParamId = id;
    return desc;
}

TEST(CreatePlugInHandler, ModuleWithoutPreProcessorGetsAPlainHandler)
{
    FakeModule module(false);
    std::unique_ptr<PlugInHandler> handler = module.Create();
    EXPECT_EQ(dynamic_cast<MultiPlugInHandler*>(handler.get()), nullptr);
    EXPECT_EQ(module.mPreHandler, nullptr);
    EXPECT_EQ(handler->GetProcessorName(), "Fake");
    EXPECT_EQ(handler->GetInstrumentIndex(), 5);
    EXPECT_TRUE(handler->Initialize(false));
}

TEST(CreatePlugInHandler, FirstMultiHandlerCreatesTheActivePreProcessorHandler)
{
    FakeModule module(true);
    std::unique_ptr<PlugInHandler> first = module.Create();
    ASSERT_NE(module.mPreHandler, nullptr);
    EXPECT_TRUE(first->IsPreProcessorActive());
    EXPECT_EQ(module.mPreHandler->GetIdOffset(), 0u);

    ASSERT_TRUE(first->Initialize(false));
    EXPECT_EQ(module.mPreHandler->GetIdOffset(), 100u);
    EXPECT_EQ(first->FindPreProcessorParamId("PresetLoading"), 107u);
    EXPECT_EQ(module.mPreHandler->GetPresetLoadingParamId(), 107u);
    EXPECT_EQ(module.mPres[0]->mInitHandler, module.mPreHandler.get());
    EXPECT_EQ(module.mMains[0]->mInitHandler, first.get());
    EXPECT_EQ(first->GetParamInfoMap(static_cast<uint32_t>(ParamTransmission::PreProcessor)).count(109), 1u);
    EXPECT_EQ(first->GetParamInfoMap(static_cast<uint32_t>(ParamTransmission::Processor)).count(99), 1u);
    EXPECT_TRUE(first->IsPreProcessorParam(100));
    EXPECT_FALSE(first->IsPreProcessorParam(99));

    // Values reach each processor with its own numbering.
    EXPECT_FALSE(first->ApplyParameterPacket({103, 0, 0.5f}));
    EXPECT_EQ(module.mPres[0]->mValueCalls.back(), std::make_pair(3u, 0.5f));
    EXPECT_TRUE(first->SendParameterValue(PreProcessorDesc(104), 0.25f));
    EXPECT_EQ(module.mPres[0]->mValueCalls.back(), std::make_pair(4u, 0.25f));
    float value = 0.0f;
    EXPECT_TRUE(first->GetParameterValue(105, value));

    std::unique_ptr<PlugInHandler> second = module.Create();
    EXPECT_FALSE(second->IsPreProcessorActive());
    EXPECT_EQ(module.mPres.size(), 1u);  // shared
}

TEST(CreatePlugInHandler, ActivationHandsOverHeldBackValuesFramedByPresetLoading)
{
    FakeModule module(true);
    std::unique_ptr<PlugInHandler> first = module.Create();
    ASSERT_TRUE(first->Initialize(false));
    std::unique_ptr<PlugInHandler> second = module.Create();
    ASSERT_TRUE(second->Initialize(false));
    TableProcessor& pre = *module.mPres[0];
    pre.mCalls.clear();

    EXPECT_FALSE(second->ApplyParameterPacket({120, 0, 0.1f}));
    EXPECT_FALSE(second->ApplyParameterPacket({120, 0, 0.2f}));  // replaces the first
    EXPECT_TRUE(second->SendParameterValue(PreProcessorDesc(121), 0.3f));
    uint32_t size = 4;
    EXPECT_TRUE(second->SetParameterData(130, "data", size));
    EXPECT_TRUE(pre.mCalls.empty());

    first->SetPreProcessorActive(false);
    second->SetPreProcessorActive(true);
    ASSERT_EQ(pre.mCalls.size(), 5u);
    EXPECT_EQ(pre.mCalls[0], "SetParameterValue 7");
    EXPECT_THAT(std::vector<std::string>(pre.mCalls.begin() + 1, pre.mCalls.begin() + 3),
                UnorderedElementsAre("SetParameterValue 20", "SetParameterValue 21"));
    EXPECT_EQ(pre.mCalls[3], "SetParameterData 30");
    EXPECT_EQ(pre.mCalls[4], "SetParameterValue 7");
    EXPECT_THAT(pre.mValueCalls, UnorderedElementsAre(std::make_pair(7u, 1.0f), std::make_pair(20u, 0.2f),
                                                      std::make_pair(21u, 0.3f), std::make_pair(7u, 0.0f)));
    EXPECT_EQ(pre.mValueCalls.front().second, 1.0f);
    EXPECT_EQ(pre.mValueCalls.back().second, 0.0f);
    EXPECT_THAT(pre.mDataCalls, ElementsAre(std::make_pair(30u, std::string("data"))));
    auto& multi = FakeModule::AsMulti(second);
    EXPECT_TRUE(multi.GetPendingValues().empty());
    EXPECT_TRUE(multi.GetPendingData().empty());
}

TEST(CreatePlugInHandler, InactiveHandlerSendsSharedValuesToTheMainProcessorOnly)
{
    FakeModule module(true);
    std::unique_ptr<PlugInHandler> first = module.Create();
    ASSERT_TRUE(first->Initialize(false));
    std::unique_ptr<PlugInHandler> second = module.Create();
    ASSERT_TRUE(second->Initialize(false));
    module.mPres[0]->mValueCalls.clear();

    ParamDescriptor shared;
    shared.mTransmission = ParamTransmission::SharedByPreAndProcessor;
    shared.mProcessorParamId = 5;
    shared.mHasPreProcessorParamId = true;
    shared.mPreProcessorParamId = 103;
    EXPECT_TRUE(second->SendParameterValue(shared, 0.6f));
    EXPECT_EQ(module.mMains[1]->mValueCalls.back(), std::make_pair(5u, 0.6f));
    EXPECT_TRUE(module.mPres[0]->mValueCalls.empty());
    EXPECT_EQ(FakeModule::AsMulti(second).GetPendingValues().at(103), 0.6f);

    // Parameters registered to pass during transitions go straight on and drop what was held.
    EXPECT_FALSE(second->ApplyParameterPacket({104, 0, 0.1f}));
    second->AddSendDuringTransitionParam(104);
    second->ApplyParameterPacket({104, 0, 0.9f});
    EXPECT_EQ(module.mPres[0]->mValueCalls.back(), std::make_pair(4u, 0.9f));
    EXPECT_EQ(FakeModule::AsMulti(second).GetPendingValues().count(104), 0u);
}

TEST(CreatePlugInHandler, TerminationOfAnInactiveHandlerAnswersFalse)
{
    FakeModule module(true);
    std::unique_ptr<PlugInHandler> first = module.Create();
    ASSERT_TRUE(first->Initialize(false));
    std::unique_ptr<PlugInHandler> second = module.Create();
    ASSERT_TRUE(second->Initialize(false));

    EXPECT_FALSE(second->Terminate());
    EXPECT_FALSE(second->IsInitialized());  // the main processor's termination stands
    EXPECT_TRUE(first->Terminate());
    EXPECT_FALSE(module.mPreHandler->IsInitialized());
}

TEST(MultiPlugInHandler, WithoutPreProcessorHandlerItsIdsAreUnknown)
{
    Norvane::testing::LogCapture log({"internal"});
    TableProcessorFactory factory([] { return new TableProcessor(9, TableProcessor::Numbered(4)); });
    MultiPlugInHandler handler("Fake", 0, &factory, nullptr);
    ASSERT_TRUE(handler.Initialize(false));
    EXPECT_TRUE(handler.GetParamInfoMap(static_cast<uint32_t>(ParamTransmission::PreProcessor)).empty());

    ParameterValuePacket packet;
    EXPECT_FALSE(handler.CreateParameterPacket(PreProcessorDesc(2), 0.5f, packet));
    EXPECT_TRUE(log.Contains("processor param id 2 () not found on audio engine (map size is 0) 'Fake'")) << log.Text();
    float value = 0.0f;
    EXPECT_FALSE(handler.GetParameterValue(7, value));
    EXPECT_EQ(handler.GetProcessorValueCount(7), 0u);
    // Held back all the same while inactive.
    uint32_t size = 1;
    EXPECT_TRUE(handler.SetParameterData(9, "x", size));
    EXPECT_EQ(handler.GetPendingData().count(9), 1u);
}

} // namespace
} // namespace Norvane::WrapperLib
