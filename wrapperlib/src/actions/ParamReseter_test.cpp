#include "wrapperlib/src/actions/ParamReseter.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/Params/UndoSystem.h"
#include "wrapperlib/src/actions/ParamReseterOnLoad.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"
#include "wrapperlib/src/testsupport/FakePresetLoadManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

constexpr int64_t kSecond = 1'000'000'000;

class ParamReseterTest : public ActionTestFixture
{
protected:
    ParamReseterTest()
    {
        mWave = mInstrument.AddVstList("Wave", {"Saw", "Square", "Noise"});
        mA = mInstrument.AddVstFloat("A", 0.9f);
        mB = mInstrument.AddVstFloat("B", 0.9f);
        mC = mInstrument.AddVstFloat("C", 0.9f);
        mD = mInstrument.AddVstFloat("D", 0.9f);
        mFive = mInstrument.AddVstList("Five", {"1", "2", "3", "4", "5"});
        mOne = mInstrument.AddVstList("One", {"only"});
        mBypass = mInstrument.AddVstFloat("Bypass", 0.0f);
        ParamDescriptor mapped = TestInstrument::MakeFloatDescriptor("Mapped", 0.0f);
        mapped.mResetValue = 0.125f;
        mMapped = mInstrument.AddVst(std::move(mapped));
        mTable = mInstrument.AddInternalData("Table", std::string(3, '\x7f'));
        mFloats = mInstrument.AddInternalData("Floats", std::string(8, '\x7f'));
        UseInstrumentInSlot(0);
    }

    std::unique_ptr<ParamReseter> Create(const std::string& xml)
    {
        return ParamReseter::Create(Parse(xml), "param_reseter", SlotResolver(), mHost, mShared);
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { Create(xml); }); }

    // The standard reseter: one "child" per wave, each writing A, and "all" writing D.
    std::unique_ptr<ParamReseter> CreateWaveReseter(const std::string& attributes = "")
    {
        return Create(R"(<param_reseter src="Wave" )" + attributes + R"(>)"
                      R"(<child name="Saw"><param name="A" defaultvalnorm="0.1"/></child>)"
                      R"(<child name="Square"><param name="A" defaultvalnorm="0.2"/></child>)"
                      R"(<child name="Noise"><param name="A" defaultvalnorm="0.3"/><param name="B" defaultvalnorm="0.4"/></child>)"
                      R"(<all><param name="D" defaultvalnorm="0"/></all></param_reseter>)");
    }

    void ResetTargets()
    {
        for (const uint32_t id : {mA, mB, mC, mD})
            Set(id, 0.9f);
        mManager.ClearRecords();
    }
    std::vector<uint32_t> WrittenIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& edit : mManager.GetAppliedEdits())
            if (edit.mParamId != mWave && edit.mParamId != mBypass)
                ids.push_back(edit.mParamId);
        return ids;
    }

    uint32_t mWave = 0, mA = 0, mB = 0, mC = 0, mD = 0, mFive = 0, mOne = 0, mBypass = 0, mMapped = 0;
    uint32_t mTable = 0, mFloats = 0;
};

} // namespace

TEST_F(ParamReseterTest, AMoveWritesTheItemsValuesThenTheCommonOnes)
{
    auto reseter = CreateWaveReseter();
    Set(mWave, 1.0f); // Saw -> Noise
    EXPECT_EQ(WrittenIds(), (std::vector<uint32_t>{mA, mB, mD}));
    EXPECT_EQ(ValueOf(mA), 0.3f);
    EXPECT_EQ(ValueOf(mB), 0.4f);
    EXPECT_EQ(ValueOf(mD), 0.0f);
    for (const auto& edit : mManager.GetAppliedEdits())
        EXPECT_EQ(edit.mOrigin, kOriginHost);

    // The trigger's current value again writes nothing.
    ResetTargets();
    mManager.SetParamValue(kOriginBookkeeping, mWave, ParamValue(1.0f));
    EXPECT_TRUE(WrittenIds().empty());

    // A byte block always resets (it reads as 0: Saw).
    const uint8_t block[2] = {1, 2};
    reseter->ParamChangedNotification(mWave, ParamValue(block, 2), kOriginHost);
    EXPECT_EQ(ValueOf(mA), 0.1f);
}

TEST_F(ParamReseterTest, QuietChangesWriteNothingButTheLastValueFollows)
{
    auto reseter = CreateWaveReseter();
    struct Quiet
    {
        const char* name;
        std::function<void()> close;
        uint32_t origin;
    };
    const Quiet quiet[] = {
        {"preset load", [&] { mHost.mPresetLoading = true; }, kOriginHost},
        {"state restore", [&] { mHost.mRestoringState = true; }, kOriginHost},
        {"origin 1", [] {}, kOriginPluginQuiet},
        {"origin 4", [] {}, kOriginPresetLock},
        {"busy slot", [&] { mHost.mSlotBusy[2] = true; }, kOriginHost},
    };
    for (const Quiet& q : quiet)
    {
        Set(mWave, 0.0f);
        ResetTargets();
        q.close();
        reseter->ParamChangedNotification(mWave, ParamValue(0.5f), q.origin);
        EXPECT_TRUE(WrittenIds().empty()) << q.name;
        mHost.mPresetLoading = mHost.mRestoringState = false;
        mHost.mSlotBusy = {};
        // Back to Saw: a real move from the quietly taken Square.
        reseter->ParamChangedNotification(mWave, ParamValue(0.0f), kOriginHost);
        EXPECT_EQ(ValueOf(mA), 0.1f) << q.name;
    }
}

TEST_F(ParamReseterTest, UndoReplayAndBypass)
{
    int64_t now = 10 * kSecond;
    UndoSystem undo([&] { return now; }, [](std::function<void()>) { return true; });
    mHost.mUndoSystem = &undo;
    auto quietOnUndo = CreateWaveReseter(R"(bypass-on-undo-redo="1" bypass-param="Bypass")");
    EXPECT_TRUE(quietOnUndo->IsBypassedOnUndoRedo());

    undo.AddLambdaChange([&] { Set(mWave, 1.0f); return true; }, [&] { Set(mWave, 0.5f); return true; }, "wave");
    now += kSecond;
    ResetTargets();
    undo.Undo();
    EXPECT_EQ(ValueOf(mWave), 0.5f);
    EXPECT_TRUE(WrittenIds().empty());

    // Without the flag the reset runs inside the replay.
    quietOnUndo.reset();
    auto resetsOnUndo = CreateWaveReseter(R"(bypass-param="Bypass")");
    now += kSecond;
    undo.Redo();
    EXPECT_EQ(ValueOf(mA), 0.3f);

    // The bypass at 0.5 or more silences it; its own change writes nothing.
    ResetTargets();
    Set(mBypass, 0.5f);
    EXPECT_TRUE(WrittenIds().empty());
    Set(mWave, 0.0f);
    EXPECT_TRUE(WrittenIds().empty());
    Set(mBypass, 0.49f);
    Set(mWave, 0.5f);
    EXPECT_EQ(ValueOf(mA), 0.2f);
}

TEST_F(ParamReseterTest, ValueAttributes)
{
    auto reseter = Create(R"(<param_reseter src="Wave">)"
                          R"(<child name="Saw"/><child name="Square"/><child name="Noise"/>)"
                          R"(<all><param first="A" nb="3"/><param name="Five" default_item="2"/>)"
                          R"(<param name="One" default_item="0"/><param name="Mapped"/></all>)"
                          R"(<all><param name="Table" datainitype="bytes" datainitval="1,,2,3"/>)"
                          R"(<param name="Floats" datainitval="0.5"/></all></param_reseter>)");
    const auto& floats = reseter->GetCommonFloats();
    ASSERT_EQ(floats.size(), 6u);
    EXPECT_EQ(floats[0].mParamId, mA);
    EXPECT_EQ(floats[1].mParamId, mB);
    EXPECT_EQ(floats[2].mParamId, mC);
    EXPECT_EQ(floats[0].mValue, 0.5f); // TestInstrument descriptors reset to 0.5
    EXPECT_EQ(floats[3].mValue, 0.5f);
    EXPECT_EQ(floats[4].mValue, 0.0f);
    EXPECT_EQ(floats[5].mValue, 0.125f);
    const auto& data = reseter->GetCommonData();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].mBytes, (std::vector<uint8_t>{1, 2, 3}));
    const float half = 0.5f;
    std::vector<uint8_t> halves(8);
    std::memcpy(halves.data(), &half, 4);
    std::memcpy(halves.data() + 4, &half, 4);
    EXPECT_EQ(data[1].mBytes, halves);

    Set(mWave, 1.0f);
    const ParamValue& table = mManager.GetParamInterface(mTable).GetValue();
    ASSERT_EQ(table.GetSize(), 3u);
    EXPECT_EQ(table.GetData()[0], 1);
    EXPECT_EQ(table.GetData()[2], 3);
}

TEST_F(ParamReseterTest, Errors)
{
    const std::string children = R"(<child name="Saw"/><child name="Square"/><child name="Noise"/>)";
    auto all = [&](const std::string& param) { return "<param_reseter src=\"Wave\">" + children + "<all>" + param +
                                                      "</all></param_reseter>"; };
    const struct
    {
        std::string xml;
        std::string expected;
    } cases[] = {
        {R"(<param_reseter/>)", "param_reseter: Attribute (src) required not defined"},
        {R"(<param_reseter src="Nope"/>)", "[ParamReseter] master param not found"},
        {R"(<param_reseter src="A"/>)", "[ParamReseter] SrcParam must be discrete: A [param_reseter]"},
        {R"(<param_reseter src="Wave"><child name="Saw"/><child name="Square"/><child name="Saw"/><child name="Noise"/></param_reseter>)",
         "[ParamReseter] Number of child:  4 != Numbers of param values: 3"},
        {R"(<param_reseter src="Wave"><child name="Saw"/><child name="Square"/></param_reseter>)",
         "[ParamReseter] Number of child:  2 != Numbers of param values: 3"},
        {R"(<param_reseter src="Wave"><child name="Sine"/></param_reseter>)",
         "[ParamReseter] Child name:  Sine not in params names."},
        {R"(<param_reseter src="Wave"><other/></param_reseter>)", "[ParamReseter] Unknown node other"},
        {all(R"(<param name="A" nb="2"/>)"),
         "[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" and \"nb\" attributes."},
        {all(R"(<param first="A"/>)"),
         "[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" and \"nb\" attributes."},
        {all(R"(<param name="A" defaultvalnorm="0" default_item="0"/>)"),
         "[ParamReseter] param A: \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are exclusive."},
        {all(R"(<param name="Five" default_item="5"/>)"),
         "[ParamReseter] Five: default_item 5 invalid. Parameter has 5 discrete values."},
        {all(R"(<param name="Table"/>)"), "[ParamReseter] When using data, you must provide a data reset value."},
        {all(R"(<param name="Table" datainitval="1"/>)"),
         "When using datainitval, the datasize should be a multiple of 4"},
        {all(R"(<param name="Table" datainitype="byte" datainitval="-1"/>)"),
         "byte datainitval must be between 0 and 255."},
        {all(R"(<param name="Table" datainitype="bytes" datainitval="1,2"/>)"),
         "bytes datainitval : you need to provide as many values as there are bytes in the data. Expected `3` but "
         "found `2`"},
        {all(R"(<param name="Table" datainitype="bytes" datainitval="1,256,3"/>)"),
         "bytes datainitval must be between 0 and 255 (received token `256` at index 1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;
}

TEST_F(ParamReseterTest, ResetOnLoadWritesTheResetValueAfterEachLoadButNotDuringARestore)
{
    FakePresetLoadManager presets;
    mHost.mPresetManager = &presets;
    auto reseter = ParamReseterOnLoad::Create(Parse(R"(<param_reseter_onload param="Mapped"/>)"),
                                              "param_reseter_onload", SlotResolver(), mHost, mShared);
    EXPECT_EQ(presets.GetListenerCount(), 1u);

    Set(mMapped, 0.9f);
    mHost.mPresetLoading = true;
    presets.NotifyPresetLoaded();
    EXPECT_EQ(ValueOf(mMapped), 0.125f);

    Set(mMapped, 0.9f);
    mHost.mRestoringState = true;
    presets.NotifyPresetLoaded();
    EXPECT_EQ(ValueOf(mMapped), 0.9f);

    reseter.reset();
    EXPECT_EQ(presets.GetListenerCount(), 0u);

    EXPECT_THROW(ParamReseterOnLoad::Create(Parse(R"(<param_reseter_onload/>)"), "param_reseter_onload",
                                            SlotResolver(), mHost, mShared),
                 CException);
}
