// Parameter queries from the preset loader's worker thread: the shadow set it prepares.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace Norvane::WrapperLib {
namespace {

using testing::TestBaseController;
using testing::TestInstrument;

TEST(BaseControllerQueriesConcurrencyTest, LoaderWorkerInStateOneSeesTheInstrumentBeingInstalled)
{
    Norvane::testing::TempFolder folder;
    TestInstrument instrument;
    instrument.AddVstFloat("Cutoff", 0.25f);
    instrument.AddReservedParams();
    Norvane::testing::TestHostApplication host;
    TestBaseController controller(instrument.GetId(), folder / "resources");
    ASSERT_EQ(controller.initialize(&host), Steinberg::kResultOk);

    TestInstrument other;
    other.AddVstFloat("Other", 0.0f);
    ASSERT_TRUE(controller.BuildSlot(1, other.GetId(), true));
    controller.SetPresetLoaderState(1);
    uint32_t seen = 0;
    std::thread worker([&] {
        BaseController::SetPresetLoaderWorkerThread(true);
        seen = controller.GetSlotInstrumentId(1);
        BaseController::SetPresetLoaderWorkerThread(false);
    });
    worker.join();
    controller.SetPresetLoaderState(0);
    EXPECT_EQ(seen, static_cast<uint32_t>(other.GetId()));
    EXPECT_EQ(controller.GetSlotInstrumentId(1), 0u);
    controller.terminate();
}

} // namespace
} // namespace Norvane::WrapperLib
