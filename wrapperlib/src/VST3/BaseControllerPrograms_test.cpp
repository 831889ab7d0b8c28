// Units and program lists the host sees, and the channel units of the event input.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/stlutils/StringUtils.h"
#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace Norvane::WrapperLib {
namespace {

using namespace Steinberg;
using testing::TestBaseController;
using testing::TestInstrument;

std::string ToUtf8(const Vst::String128 text)
{
    return StringUtils::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
}

class SlotActiveController : public TestBaseController
{
public:
    using TestBaseController::TestBaseController;
    using BaseController::SetSlotActive;
};

class BaseControllerProgramsTest : public ::testing::Test
{
protected:
    Norvane::testing::TempFolder mFolder;
    Norvane::testing::TestHostApplication mHost;
};

TEST_F(BaseControllerProgramsTest, OneUnitAndProgramListPerMidiChannel)
{
    TestInstrument instrument;
    instrument.AddReservedParams();
    TestBaseController controller(instrument.GetId(), mFolder / "resources");
    ASSERT_EQ(controller.initialize(&mHost), kResultOk);

    ASSERT_EQ(controller.getUnitCount(), 17);
    Vst::UnitInfo info{};
    ASSERT_EQ(controller.getUnitInfo(0, info), kResultOk);
    EXPECT_EQ(info.id, 0);
    EXPECT_EQ(info.parentUnitId, -1);
    EXPECT_EQ(info.programListId, -1);
    EXPECT_EQ(ToUtf8(info.name), "Root");
    for (int32 channel : {1, 16})
    {
        ASSERT_EQ(controller.getUnitInfo(channel, info), kResultOk);
        EXPECT_EQ(info.id, channel);
        EXPECT_EQ(info.parentUnitId, 0);
        EXPECT_EQ(info.programListId, channel - 1);
        EXPECT_EQ(ToUtf8(info.name), "Program Ch" + std::to_string(channel));
    }

    ASSERT_EQ(controller.getProgramListCount(), 16);
    Vst::ProgramListInfo listInfo{};
    ASSERT_EQ(controller.getProgramListInfo(15, listInfo), kResultOk);
    EXPECT_EQ(listInfo.id, 15);
    EXPECT_EQ(listInfo.programCount, 128);
    EXPECT_EQ(ToUtf8(listInfo.name), "ProgramList Ch16");
    Vst::String128 name = {};
    ASSERT_EQ(controller.getProgramName(0, 0, name), kResultOk);
    EXPECT_EQ(ToUtf8(name), "ProgramChange 1");
    ASSERT_EQ(controller.getProgramName(15, 127, name), kResultOk);
    EXPECT_EQ(ToUtf8(name), "ProgramChange 128");

    // The program-change parameter of channel c (and those after it) sits in unit c.
    const uint32_t programChange = *controller.GetReservedVstParamId(3, 0);
    Vst::ParameterInfo paramInfo{};
    ASSERT_EQ(controller.getParameterInfo(static_cast<int32>(programChange), paramInfo), kResultOk);
    EXPECT_EQ(paramInfo.unitId, 1);
    ASSERT_EQ(controller.getParameterInfo(static_cast<int32>(programChange + 15), paramInfo), kResultOk);
    EXPECT_EQ(paramInfo.unitId, 16);
    controller.terminate();
}

TEST_F(BaseControllerProgramsTest, WithoutTheProgramChangeParameterOnlyTheRootUnit)
{
    TestInstrument instrument;
    instrument.AddVstFloat("Cutoff", 0.5f);
    TestBaseController controller(instrument.GetId(), mFolder / "resources");
    ASSERT_EQ(controller.initialize(&mHost), kResultOk);
    EXPECT_EQ(controller.getUnitCount(), 1);
    EXPECT_EQ(controller.getProgramListCount(), 0);
    controller.terminate();
}

TEST_F(BaseControllerProgramsTest, EventInputChannelsMapToTheirUnits)
{
    TestInstrument instrument;
    instrument.AddReservedParams();
    TestBaseController controller(instrument.GetId(), mFolder / "resources");
    struct Case
    {
        Vst::MediaType type;
        Vst::BusDirection direction;
        int32 bus;
        int32 channel;
        tresult result;
        Vst::UnitID unit;
    };
    const Case cases[] = {
        {Vst::kEvent, Vst::kInput, 0, 0, kResultOk, 1},       {Vst::kEvent, Vst::kInput, 0, 15, kResultOk, 16},
        {Vst::kEvent, Vst::kInput, 0, 16, kResultFalse, -7},  {Vst::kAudio, Vst::kInput, 0, 0, kResultFalse, -7},
        {Vst::kEvent, Vst::kOutput, 0, 0, kResultFalse, -7},  {Vst::kEvent, Vst::kInput, 1, 0, kResultFalse, -7},
        {Vst::kEvent, Vst::kInput, 0, -1, kResultFalse, -7},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.channel);
        Vst::UnitID unit = -7;
        EXPECT_EQ(controller.getUnitByBus(entry.type, entry.direction, entry.bus, entry.channel, unit), entry.result);
        EXPECT_EQ(unit, entry.unit);
    }
}

TEST_F(BaseControllerProgramsTest, SlotActiveWritesTheSlotsParameterAndLogs)
{
    TestInstrument instrument;
    instrument.AddReservedParams();
    const uint32_t first = instrument.AddVstFloat("SlotActive1", 0.0f);
    instrument.AddVstFloat("SlotActive2", 0.0f);
    SlotActiveController controller(instrument.GetId(), mFolder / "resources");
    ASSERT_EQ(controller.initialize(&mHost), kResultOk);

    Norvane::testing::LogCapture log({"audio_engine"});
    controller.SetSlotActive(2, 7);
    EXPECT_TRUE(log.Contains("[Controller] set param SlotActive to 7 on slot 2")) << log.Text();
    EXPECT_FLOAT_EQ(controller.GetParamFloatValue(first + 1), 1.0f);
    controller.SetSlotActive(2, 0);
    EXPECT_FLOAT_EQ(controller.GetParamFloatValue(first + 1), 0.0f);
    controller.terminate();
}

} // namespace
} // namespace Norvane::WrapperLib
