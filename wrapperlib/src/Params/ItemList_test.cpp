#include "wrapperlib/src/Params/ItemList.h"

#include "basictools/stlutils/CException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using ::testing::ElementsAre;

namespace {

TEST(ItemList, AppendShiftsValuesByTheCurrentCount)
{
    ItemList list{{"a"}, {0}, true};
    const ItemList other{{"x", "y"}, {0, 1}, true};
    list.Append(other);
    EXPECT_THAT(list.mNames, ElementsAre("a", "x", "y"));
    EXPECT_THAT(list.mValues, ElementsAre(0, 1, 2));
    EXPECT_TRUE(list.mAutomaticValues);

    ItemList explicitValues{{"e"}, {9}, false};
    EXPECT_THROW(list.Append(explicitValues), CException);
    EXPECT_THROW(explicitValues.Append(other), CException);
}

} // namespace
