// The plug-in object's live and shadow parameter sets as the preset loader's worker thread and the
// message thread see them.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <string>
#include <thread>
#include <tuple>

namespace Norvane::WrapperLib {
namespace {

using namespace Steinberg;
using testing::TestBaseController;
using testing::TestInstrument;

class BaseControllerParamsConcurrencyTest : public ::testing::Test
{
protected:
    BaseControllerParamsConcurrencyTest()
    {
        mInstrument.AddVstFloat("Cutoff", 0.5f);
        mInstrument.AddReservedParams();
        mController = new TestBaseController(mInstrument.GetId(), mFolder.Path() / "resources");
    }

    ~BaseControllerParamsConcurrencyTest() override
    {
        mController->terminate();
        mController->release();
    }

    void Initialize() { ASSERT_EQ(mController->initialize(&mHost), kResultOk); }

    Norvane::testing::TempFolder mFolder;
    Norvane::testing::TestHostApplication mHost{"Kestrel Test Host"};
    TestInstrument mInstrument;
    TestInstrument mPart;
    TestBaseController* mController = nullptr;
};

TEST_F(BaseControllerParamsConcurrencyTest, ShadowSetOnlyOnTheLoaderWorkerWhileTheLoaderPrepares)
{
    mPart.AddVstFloat("Level", 0.75f);
    mPart.AddReservedParams();
    Initialize();
    ASSERT_TRUE(mController->BuildSlot(1, mPart.GetId(), true));
    mController->SetPresetLoaderState(1);

    // The message thread sees the live set, where slot 1 is empty.
    EXPECT_FALSE(mController->HasReservedInternalParam(ReservedInternalParam::kGUIVisible, 1));
    EXPECT_EQ(mController->GetSlotInstrumentId(1), 0u);

    auto onWorker = [&](int32_t loaderState) {
        bool hasReserved = false;
        uint32_t instrument = 0;
        std::string name;
        std::thread worker([&] {
            BaseController::SetPresetLoaderWorkerThread(true);
            mController->SetPresetLoaderState(loaderState);
            hasReserved = mController->HasReservedInternalParam(ReservedInternalParam::kGUIVisible, 1);
            instrument = mController->GetSlotInstrumentId(1);
            if (hasReserved)
                name = mController->GetParamInterface(MakeVstParamId(1, 0)).GetName();
        });
        worker.join();
        return std::make_tuple(hasReserved, instrument, name);
    };
    EXPECT_EQ(onWorker(1), std::make_tuple(true, static_cast<uint32_t>(mPart.GetId()), std::string("Level")));
    EXPECT_EQ(onWorker(0), std::make_tuple(false, 0u, std::string()));
}

TEST_F(BaseControllerParamsConcurrencyTest, WritesFromAnotherThreadArePostedToTheMessageThread)
{
    Initialize();
    bool accepted = false;
    std::thread writer([&] { accepted = mController->SetParamValue(2, 0, ParamValue(0.875f)); });
    writer.join();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(mController->GetParamFloatValue(0), 0.5f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(mController->GetParamFloatValue(0), 0.875f);
}

} // namespace
} // namespace Norvane::WrapperLib
