#include "wrapperlib/src/VST3/ModuleEntry.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

TEST(ModuleEntryTest, EntriesAndExitsComeInPairsAndTheFirstHandleIsKept)
{
    int first = 0;
    int second = 0;
    EXPECT_FALSE(ExitModule()); // no entry yet
    EXPECT_TRUE(EnterModule(&first));
    EXPECT_TRUE(EnterModule(&second));
    EXPECT_EQ(GetModuleHandle(), &first);
    EXPECT_TRUE(ExitModule());
    EXPECT_EQ(GetModuleHandle(), &first);
    EXPECT_TRUE(ExitModule());
    EXPECT_EQ(GetModuleHandle(), nullptr);
    EXPECT_FALSE(ExitModule());
    EXPECT_TRUE(EnterModule(&second)); // the module can be entered again
    EXPECT_EQ(GetModuleHandle(), &second);
    EXPECT_TRUE(ExitModule());
}

} // namespace
} // namespace Norvane::WrapperLib
