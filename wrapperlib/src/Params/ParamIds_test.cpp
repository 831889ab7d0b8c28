#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

TEST(ParamIds, SlotAndLocalIndexOfAnId)
{
    struct Case
    {
        uint32_t id;
        uint32_t slot;
        uint32_t localIndex;
        bool internal;
        uint32_t tableIndex;
    };
    for (const Case& c : {
             Case{5, 0, 5, false, 5},
             Case{1000005, 1, 5, false, 5},
             Case{0x80000003u, 0, 0x80000003u, true, 3},
             Case{0x80000000u | 2000007u, 2, 0x80000007u, true, 7},
             Case{2999999, 2, 999999, false, 999999},
         })
    {
        EXPECT_EQ(GetSlotOfParamId(c.id), c.slot) << c.id;
        EXPECT_EQ(GetLocalIndexOfParamId(c.id), c.localIndex) << c.id;
        EXPECT_EQ(IsInternalParamId(c.id), c.internal) << c.id;
        EXPECT_EQ(InternalParamIds::GetParamIndex(GetLocalIndexOfParamId(c.id)), c.tableIndex) << c.id;
    }
}

TEST(ParamIds, BuildingIdsInvertsTheSplit)
{
    EXPECT_EQ(MakeVstParamId(1, 5), 1000005u);
    EXPECT_EQ(MakeInternalParamId(0, 3), 0x80000003u);
    EXPECT_EQ(MakeInternalParamId(2, 7), 0x80000000u | 2000007u);
    static_assert(GetSlotOfParamId(MakeInternalParamId(2, 7)) == 2);
}

} // namespace
} // namespace Norvane::WrapperLib
