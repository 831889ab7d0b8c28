// Link check of the vst3sdk library: the SDK's base classes and the GUI interface IIDs that
// JUCE's copy of the SDK does not define.
#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <gtest/gtest.h>

TEST(Vst3SdkTest, GuiInterfaceIidsAreDefined)
{
    EXPECT_FALSE(Steinberg::FUID::fromTUID(Steinberg::IPlugView::iid) ==
                 Steinberg::FUID::fromTUID(Steinberg::Linux::IRunLoop::iid));
}

TEST(Vst3SdkTest, EditControllerAndMemoryStreamWork)
{
    auto* controller = new Steinberg::Vst::EditController();
    Steinberg::FUnknown* unknown = nullptr;
    EXPECT_EQ(controller->queryInterface(Steinberg::Vst::IEditController::iid, reinterpret_cast<void**>(&unknown)),
              Steinberg::kResultOk);
    if (unknown != nullptr)
        unknown->release();
    controller->release();

    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    EXPECT_EQ(stream.write(const_cast<char*>("abc"), 3, &written), Steinberg::kResultOk);
    EXPECT_EQ(written, 3);
}
