#include "wrapperlib/src/GUI/NKSColorUpdaterTimer.h"

#include "wrapperlib/src/GUI/testsupport/RecordingController.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

TEST(NKSColorUpdaterTimerTest, FirstTickStopsTheTimerAndUpdatesAllKeysOnce)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto controller = testing::MakeRecordingController("Komplete Kontrol");
    {
        BaseController::NKSColorUpdaterTimer timer(controller.get());
        timer.startTimer(BaseController::NKSColorUpdaterTimer::kDelayMs);
        ASSERT_TRUE(timer.isTimerRunning());

        timer.timerCallback();
        EXPECT_FALSE(timer.isTimerRunning());
        EXPECT_EQ(controller->mColourUpdates, std::vector<int32_t>{-1});
    }
}

} // namespace
} // namespace Norvane::WrapperLib
