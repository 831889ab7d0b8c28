#include "wrapperlib/src/actions/PresetParametersLock.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"
#include "wrapperlib/src/testsupport/FakePresetLoadManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class PresetParametersLockTest : public ActionTestFixture
{
protected:
    PresetParametersLockTest()
    {
        mLockSwitch = mInstrument.AddVstFloat("Lock", 0.0f);
        ParamDescriptor rate = TestInstrument::MakeFloatDescriptor("Rate", 0.1f);
        rate.mSingleId = 42;
        mRate = mInstrument.AddVst(std::move(rate));
        mOther = mInstrument.AddVstFloat("Other", 0.0f);
        mTable = mInstrument.AddInternalData("Table", "abc");
        UseInstrumentInSlot(0);
        mHost.mPresetManager = &mPresets;
    }

    std::unique_ptr<PresetParametersLock> Create(const std::string& xml)
    {
        return PresetParametersLock::Create(Parse(xml), "preset_parameters_lock", SlotResolver(), mHost, mShared);
    }

    std::unique_ptr<PresetParametersLock> CreateDefault()
    {
        return Create(R"(<preset_parameters_lock lock="Lock"><param name="Rate"/><param name="Table"/>)"
                      R"(<param name="Rate"/></preset_parameters_lock>)");
    }

    // A preset load writes its values while the loading flag is set.
    void Load(float rate, const std::string& table)
    {
        mHost.mPresetLoading = true;
        Set(mRate, rate);
        mManager.SetParamValue(kOriginBookkeeping, mTable, ParamValue(table.data(), table.size()));
        mHost.mPresetLoading = false;
        mManager.ClearRecords();
        mPresets.mMarks.clear();
    }

    std::string TableText() const
    {
        const ParamValue& value = mManager.GetParamInterface(mTable).GetValue();
        return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
    }

    FakePresetLoadManager mPresets;
    uint32_t mLockSwitch = 0, mRate = 0, mOther = 0, mTable = 0;
};

} // namespace

TEST_F(PresetParametersLockTest, ALockedValueIsWrittenBackOverTheLoadedPreset)
{
    auto lock = CreateDefault();
    EXPECT_EQ(lock->GetFloatLocks().size(), 1u);
    EXPECT_EQ(lock->GetFloatLocks().at(mRate), 0.1f);
    EXPECT_EQ(lock->GetDataLocks().at(mTable), (std::vector<uint8_t>{0, 0, 0}));

    Set(mLockSwitch, 1.0f);
    Set(mRate, 0.3f);
    Load(0.8f, "abc");
    EXPECT_TRUE(lock->ApplyLock());
    EXPECT_EQ(ValueOf(mRate), 0.3f);
    ASSERT_EQ(mManager.GetAppliedEdits().size(), 1u);
    EXPECT_EQ(mManager.GetAppliedEdits()[0].mOrigin, kOriginPresetLock);
    ASSERT_EQ(mPresets.mMarks.size(), 1u);
    EXPECT_EQ(mPresets.mMarks[0].mParamId, mRate);
    EXPECT_EQ(mPresets.mMarks[0].mSlot, 0u);
    EXPECT_EQ(mPresets.mMarks[0].mSingleId, 42);

    // Equal values are neither written nor marked.
    mManager.ClearRecords();
    mPresets.mMarks.clear();
    EXPECT_FALSE(lock->ApplyLock());
    EXPECT_TRUE(mManager.GetAppliedEdits().empty());
    EXPECT_TRUE(mPresets.mMarks.empty());
}

TEST_F(PresetParametersLockTest, WithTheLockOffThePresetsValuesStay)
{
    auto lock = CreateDefault();
    Set(mRate, 0.3f);
    Load(0.8f, "xyz");
    EXPECT_FALSE(lock->ApplyLock());
    EXPECT_EQ(ValueOf(mRate), 0.8f);
    EXPECT_EQ(TableText(), "xyz");
}

TEST_F(PresetParametersLockTest, SwitchingTheLockCapturesAllLockableValues)
{
    auto lock = CreateDefault();
    Load(0.6f, "pqr"); // written quietly: not remembered
    EXPECT_EQ(lock->GetFloatLocks().at(mRate), 0.1f);
    Set(mLockSwitch, 1.0f);
    EXPECT_EQ(lock->GetFloatLocks().at(mRate), 0.6f);
    EXPECT_EQ(lock->GetDataLocks().at(mTable), (std::vector<uint8_t>{'p', 'q', 'r'}));
    Set(mOther, 0.7f);
    EXPECT_EQ(lock->GetFloatLocks().count(mOther), 0u);
}

TEST_F(PresetParametersLockTest, DataParametersCompareAndRestoreByteForByte)
{
    auto lock = CreateDefault();
    Set(mLockSwitch, 1.0f);
    mManager.SetParamValue(kOriginHost, mTable, ParamValue("xyz", 3));
    // A shorter value replaces the leading bytes and keeps the rest remembered.
    mManager.SetParamValue(kOriginHost, mTable, ParamValue("q", 1));
    EXPECT_EQ(lock->GetDataLocks().at(mTable), (std::vector<uint8_t>{'q', 'y', 'z'}));

    Load(0.1f, "qyA");
    EXPECT_TRUE(lock->ApplyLock());
    EXPECT_EQ(TableText(), "qyz");
    ASSERT_EQ(mPresets.mMarks.size(), 1u);
    EXPECT_EQ(mPresets.mMarks[0].mParamId, mTable);

    Load(0.1f, "qyz");
    EXPECT_FALSE(lock->ApplyLock());
}

TEST_F(PresetParametersLockTest, Errors)
{
    const struct
    {
        const char* xml;
        const char* expected;
    } cases[] = {
        {R"(<preset_parameters_lock/>)", "preset_parameters_lock: Attribute (lock) required not defined"},
        {R"(<preset_parameters_lock lock="Nope"/>)", "[PresetParametersLock] Lock parameter not found"},
        {R"(<preset_parameters_lock lock="Lock"><param name="Nope"/></preset_parameters_lock>)",
         "[PresetParametersLock] Lockable parameter not found: Nope"},
        {R"(<preset_parameters_lock lock="Lock"><param/></preset_parameters_lock>)",
         "preset_parameters_lock: Attribute (name) required not defined"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ErrorOf([&] { Create(c.xml); }), c.expected) << c.xml;
    }
}
