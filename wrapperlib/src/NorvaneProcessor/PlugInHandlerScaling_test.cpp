// Parameter values between the plug-in's and the processor's normalised scales, and the packets
// that carry them.

#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/TableHandler.h"

#include <gtest/gtest.h>

#include <regex>

namespace Norvane::WrapperLib {
namespace {

using namespace Norvane::Processor;
using testing::MakeTableHandler;
using testing::TableProcessor;

ItemList MakeList(size_t itemCount, std::vector<int32_t> values, bool automatic)
{
    ItemList list;
    for (size_t item = 0; item < itemCount; ++item)
        list.mNames.push_back("Item" + std::to_string(item));
    list.mValues = std::move(values);
    list.mAutomaticValues = automatic;
    return list;
}

ParamDescriptor Listed(const ItemList& list, const std::string& name = "Mode")
{
    ParamDescriptor desc;
    desc.mName = name;
    desc.mHasItemList = true;
    desc.mItemList = &list;
    return desc;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PlugInHandlerScaling, ConvertsListedValuesBothWays)
{
    const ItemList explicitValues = MakeList(3, {0, 5, 9}, false);
    const ItemList automatic = MakeList(4, {0, 1, 2, 3}, true);
    const ItemList single = MakeList(1, {0}, true);
    struct Case
    {
        const ItemList* mList;
        uint32_t mProcessorValueCount;
        float mPlugInValue;
        float mProcessorValue;
    };
    const Case forward[] = {
        {&explicitValues, 10, 0.5f, 5.0f / 9.0f}, {&explicitValues, 10, 1.0f, 1.0f}, {&explicitValues, 10, 0.0f, 0.0f},
        {&automatic, 0, 0.8f, 1.0f},              {&automatic, 0, -0.2f, 0.0f},      {&automatic, 0, 0.3f, 1.0f / 3.0f},
        {&single, 0, 0.7f, 0.0f},
    };
    for (const Case& c : forward)
    {
        SCOPED_TRACE(::testing::Message() << c.mPlugInValue << " with " << c.mList->mNames.size() << " items");
        float result = -1.0f;
        EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(Listed(*c.mList), c.mPlugInValue,
                                                               c.mProcessorValueCount, result));
        EXPECT_FLOAT_EQ(result, c.mProcessorValue);
    }
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(Listed(explicitValues), 5.0f / 9.0f, 10), 0.5f);
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(Listed(explicitValues), 1.0f, 10), 1.0f);
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(Listed(automatic), 1.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(PlugInHandler::ScaleIProcessorValueToParam(Listed(single), 0.9f, 0), 0.0f);
}

TEST(PlugInHandlerScaling, ContinuousParametersPassSilently)
{
    Norvane::testing::LogCapture log({"parameters"});
    ParamDescriptor desc;
    float result = 0.0f;
    EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(desc, 0.37f, 10, result));
    EXPECT_EQ(result, 0.37f);
    EXPECT_EQ(PlugInHandler::ScaleIProcessorValueToParam(desc, 0.37f, 10), 0.37f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(PlugInHandlerScaling, ValuesOutsideTheProcessorsRangeAreReported)
{
    Norvane::testing::LogCapture log({"parameters"});
    const ItemList list = MakeList(3, {0, 5, 9}, false);
    float result = 0.0f;
    // Item 1 maps to 5, which is no value of a processor parameter with 4 values.
    EXPECT_FALSE(PlugInHandler::ScaleParamValueToIProcessor(Listed(list), 0.5f, 4, result));
    EXPECT_EQ(result, 0.5f);
    EXPECT_TRUE(std::regex_search(log.Text(), std::regex(R"(PlugInHandlerScaling\.cpp:\d+ \[ScaleParamValueToIProcessor\] )"
                                                         R"(wrong value to map\n\[LOG\] ## desc\.mName = Mode\n)"
                                                         R"(\[LOG\] ## desc_value_mapped = 5\n)"
                                                         R"(\[LOG\] ## inProcessorValueNb = 4)")))
        << log.Text();

    // An item beyond the list's processor values.
    const ItemList shortValues = MakeList(3, {0}, false);
    EXPECT_FALSE(PlugInHandler::ScaleParamValueToIProcessor(Listed(shortValues), 0.9f, 10, result));
    EXPECT_TRUE(log.Contains("wrong value to map\n[LOG] ## desc_value_mapped = 2\n[LOG] ## processor_values_size = 1"));
}

TEST(PlugInHandlerScaling, ReverseOfAValueThatIsNoItemGivesZero)
{
    Norvane::testing::LogCapture log({"parameters"});
    const ItemList list = MakeList(3, {0, 5, 9}, false);
    EXPECT_EQ(PlugInHandler::ScaleIProcessorValueToParam(Listed(list), 0.35f, 10), 0.0f);
    const std::string text = log.Text();
    EXPECT_EQ(CountOf(text, "[LOG] ## "), 4u) << text;
    EXPECT_NE(text.find("[ScaleIProcessorValueToParam] wrong value to map\n[LOG] ## inDesc.mName = Mode\n"
                        "[LOG] ## processor_values_size = 3\n[LOG] ## processor_int = 3\n"
                        "[LOG] ## inProcessorValueNb = 10"),
              std::string::npos)
        << text;
}

class PlugInHandlerPackets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHandler = MakeTableHandler(mProcessor, 9, {{"Cutoff", 0, 0}, {"Mode", 1, 10}, {"", 2, 0}});
    }

    TableProcessor* mProcessor = nullptr;
    std::unique_ptr<PlugInHandler> mHandler;
};

TEST_F(PlugInHandlerPackets, BeforeInitNothingIsFilledButTheId)
{
    Norvane::testing::LogCapture log({"internal"});
    ParamDescriptor desc;
    desc.mProcessorParamId = 1;
    ParameterValuePacket packet{7, 99, 0.25f};
    EXPECT_FALSE(mHandler->CreateParameterPacket(desc, 0.5f, packet));
    EXPECT_EQ(packet.mIndex, 1u);
    EXPECT_EQ(packet.mReserved, 0u);
    EXPECT_EQ(packet.mValue, 0.25f);
    EXPECT_TRUE(std::regex_search(
        log.Text(), std::regex(R"( The Pluginhandler is not initialized PlugInHandlerScaling\.cpp:\d+ \[CreateParameterPacket\] )")))
        << log.Text();
}

TEST_F(PlugInHandlerPackets, ScalesForTheBoundProcessorParameter)
{
    ASSERT_TRUE(mHandler->Initialize(false));
    const ItemList list = MakeList(3, {0, 5, 9}, false);
    ParamDescriptor desc = Listed(list);
    desc.mProcessorParamId = 1;
    ParameterValuePacket packet;
    EXPECT_TRUE(mHandler->CreateParameterPacket(desc, 0.5f, packet));
    EXPECT_EQ(packet.mIndex, 1u);
    EXPECT_FLOAT_EQ(packet.mValue, 5.0f / 9.0f);

    ParamDescriptor continuous;
    continuous.mProcessorParamId = 0;
    EXPECT_TRUE(mHandler->CreateParameterPacket(continuous, 0.37f, packet));
    EXPECT_EQ(packet.mValue, 0.37f);
}

TEST_F(PlugInHandlerPackets, FailedScalingStillSendsTheUnscaledValue)
{
    Norvane::testing::LogCapture log({"parameters"});
    ASSERT_TRUE(mHandler->Initialize(false));
    const ItemList list = MakeList(3, {0, 5, 12}, false);  // 12 is beyond the 10 processor values
    ParamDescriptor desc = Listed(list);
    desc.mProcessorParamId = 1;
    ParameterValuePacket packet;
    EXPECT_TRUE(mHandler->CreateParameterPacket(desc, 0.9f, packet));
    EXPECT_EQ(packet.mValue, 0.9f);
    EXPECT_TRUE(std::regex_search(log.Text(), std::regex(R"(\[CreateParameterPacket\] couldnot map)"))) << log.Text();
}

TEST_F(PlugInHandlerPackets, UnknownParametersAreRefused)
{
    Norvane::testing::LogCapture log({"internal", "process"});
    ASSERT_TRUE(mHandler->Initialize(false));
    ParamDescriptor unbound;
    unbound.mName = "Drive";
    ParameterValuePacket packet{0, 0, 0.25f};
    EXPECT_FALSE(mHandler->CreateParameterPacket(unbound, 0.5f, packet));
    EXPECT_EQ(packet.mValue, 0.25f);
    EXPECT_TRUE(log.Contains("processor param id 4294967295 (Drive) not found on audio engine (map size is 3) 'Table'"))
        << log.Text();

    ParamDescriptor nameless;
    nameless.mProcessorParamId = 2;
    EXPECT_FALSE(mHandler->CreateParameterPacket(nameless, 0.5f, packet));
    EXPECT_TRUE(log.Contains("[CreateParameterPacket] error paramid unknown"));
}

} // namespace
} // namespace Norvane::WrapperLib
