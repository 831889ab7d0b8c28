#include "wrapperlib/src/Params/GuiParamController.h"

#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class RecordingController : public GuiParamController
{
public:
    using GuiParamController::GuiParamController;
    void OnValueChanged(const ParamValue& value, uint32_t origin) override
    {
        mValues.push_back(value.GetFloat());
        mOrigins.push_back(origin);
    }
    void OnFloatValueChanged(float value) override { mFloats.push_back(value); }

    std::vector<float> mValues;
    std::vector<uint32_t> mOrigins;
    std::vector<float> mFloats;
};

} // namespace

TEST(GuiParamController, IgnoresItsOwnOriginAndOtherIds)
{
    TestInstrument instrument;
    const uint32_t a = instrument.AddVstFloat("A", 0.0f);
    const uint32_t b = instrument.AddVstFloat("B", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());

    RecordingController controller(manager, a, nullptr);
    EXPECT_EQ(controller.GetOrigin(), kFirstPrivateOrigin);

    manager.SetParamValue(controller.GetOrigin(), a, ParamValue(0.1f)); // its own write: no echo
    manager.SetParamValue(kOriginHost, a, ParamValue(0.2f));
    manager.SetParamValue(kOriginBookkeeping, b, ParamValue(0.3f));        // not registered for b
    controller.ParamChangedNotification(b, ParamValue(0.4f), kOriginHost); // another id: ignored
    manager.SetParamValue(kOriginControllerPosition, a, ParamValue(0.6f));

    EXPECT_EQ(controller.mValues, (std::vector<float>{0.2f}));
    EXPECT_EQ(controller.mOrigins, (std::vector<uint32_t>{kOriginHost}));
    EXPECT_EQ(controller.mFloats, (std::vector<float>{0.6f}));
}

TEST(GuiParamController, EachControllerGetsItsOwnOriginAndUnregistersWhenDestroyed)
{
    TestInstrument instrument;
    const uint32_t a = instrument.AddVstFloat("A", 0.0f);
    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    {
        RecordingController first(manager, a, nullptr);
        RecordingController second(manager, a, nullptr);
        EXPECT_EQ(second.GetOrigin(), first.GetOrigin() + 1);
        EXPECT_EQ(manager.GetNotifier().GetListenerCount(a), 2u);

        // A write of the first reaches the second only.
        manager.SetParamValue(first.GetOrigin(), a, ParamValue(0.5f));
        EXPECT_TRUE(first.mValues.empty());
        EXPECT_EQ(second.mValues, (std::vector<float>{0.5f}));
    }
    EXPECT_EQ(manager.GetNotifier().GetListenerCount(a), 0u);
}
