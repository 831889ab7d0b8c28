#include "wrapperlib/src/actions/CustomablePresetParam.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/Params/UndoSystem.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

constexpr int64_t kSecond = 1'000'000'000;

class CustomablePresetParamTest : public ActionTestFixture
{
protected:
    CustomablePresetParamTest()
    {
        mSelector = mInstrument.AddVstList("Chorus Type", {"Light", "Deep", "Wide", "Custom"});
        mRate = mInstrument.AddVstFloat("Rate", 0.0f);
        mDepth = mInstrument.AddVstFloat("Depth", 0.0f);
        mLock = mInstrument.AddVstFloat("Lock", 0.0f);
        mPlain = mInstrument.AddVstFloat("Plain", 0.0f);
        UseInstrumentInSlot(0);
    }

    std::unique_ptr<CustomablePresetParam> Create(const std::string& attributes = "",
                                                  const std::string& extra = R"(<lock_param name="Lock"/>)")
    {
        return CreateFrom("<customablepresetparam " + attributes + R"(><preset_param name="Chorus Type"/>)"
                          R"(<param name="Rate"/><param name="Depth"/>)" +
                          extra +
                          R"(<preset values="0.1,0.2"/><preset values="${A}, 0.4"/>)"
                          R"(<preset><value value="0.5"/><value value="A * 2"/></preset>)"
                          R"(</customablepresetparam>)");
    }

    std::unique_ptr<CustomablePresetParam> CreateFrom(const std::string& xml)
    {
        mShared.SetSyntaxVersion(2);
        mShared.AddStringConstant("A", "0.3", true);
        mShared.AddDoubleConstant("A", 0.3, true);
        return CustomablePresetParam::Create(Parse(xml), SlotResolver(), mHost, mShared);
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { CreateFrom(xml); }); }

    void Select(size_t position, uint32_t origin = kOriginHost)
    {
        mManager.SetParamValue(origin, mSelector, ParamValue(static_cast<float>(position) / 3.0f));
    }
    std::vector<float> Affected() const { return {ValueOf(mRate), ValueOf(mDepth)}; }

    uint32_t mSelector = 0, mRate = 0, mDepth = 0, mLock = 0, mPlain = 0;
};

} // namespace

TEST_F(CustomablePresetParamTest, PositionsApplyPresetsAndTheLastOneTheRecallValues)
{
    auto action = Create();
    ASSERT_EQ(action->GetPresets().size(), 3u);
    EXPECT_EQ(action->GetPresets()[1], (std::vector<float>{0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(action->GetPresets()[2][1], 0.6f);

    Select(1);
    EXPECT_EQ(Affected(), (std::vector<float>{0.3f, 0.4f}));
    Select(0);
    EXPECT_EQ(Affected(), (std::vector<float>{0.1f, 0.2f}));
    Select(2);
    EXPECT_EQ(ValueOf(mRate), 0.5f);
    Select(3);
    EXPECT_EQ(Affected(), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(CustomablePresetParamTest, AHandEditMovesTheSelectorToCustomAndKeepsTheEdit)
{
    auto action = Create();
    Select(1);
    Set(mDepth, 0.9f);
    EXPECT_EQ(ValueOf(mSelector), 1.0f);
    EXPECT_EQ(Affected(), (std::vector<float>{0.3f, 0.9f}));
    EXPECT_EQ(action->GetRecallValues(), (std::vector<float>{0.3f, 0.9f}));
    Select(0);
    Select(3);
    EXPECT_EQ(Affected(), (std::vector<float>{0.3f, 0.9f}));
}

TEST_F(CustomablePresetParamTest, NoRecallRestoresNothing)
{
    auto action = Create(R"(no-recall="1")");
    Select(1);
    Set(mRate, 0.7f);
    EXPECT_EQ(ValueOf(mSelector), 1.0f);
    EXPECT_EQ(action->GetRecallValues(), (std::vector<float>{0.0f, 0.0f}));
    Select(0);
    mManager.ClearRecords();
    Select(3);
    ASSERT_EQ(mManager.GetAppliedEdits().size(), 1u); // the selector itself
    EXPECT_EQ(Affected(), (std::vector<float>{0.1f, 0.2f}));
}

TEST_F(CustomablePresetParamTest, TheLockBlocksWrites)
{
    auto action = Create();
    Set(mLock, 0.5f);
    Select(1);
    EXPECT_EQ(Affected(), (std::vector<float>{0.0f, 0.0f}));
    Set(mLock, 0.49f);
    Select(2);
    EXPECT_EQ(ValueOf(mRate), 0.5f);
}

TEST_F(CustomablePresetParamTest, PresetLoadsAndUndoWriteNothing)
{
    auto action = Create();
    Select(1);
    // A load writes the selector and the affected values quietly: the recall values follow them.
    mHost.mPresetLoading = true;
    Select(0);
    Set(mRate, 0.25f);
    Set(mDepth, 0.35f);
    EXPECT_EQ(Affected(), (std::vector<float>{0.25f, 0.35f}));
    mHost.mPresetLoading = false;
    Select(3);
    EXPECT_EQ(Affected(), (std::vector<float>{0.25f, 0.35f}));

    int64_t now = 10 * kSecond;
    UndoSystem undo([&] { return now; }, [](std::function<void()>) { return true; });
    mHost.mUndoSystem = &undo;
    undo.AddLambdaChange([&] { Select(3); return true; }, [&] { Select(1); return true; }, "type");
    now += kSecond;
    undo.Undo();
    EXPECT_EQ(ValueOf(mSelector), 1.0f / 3.0f);
    EXPECT_EQ(Affected(), (std::vector<float>{0.25f, 0.35f}));
    now += kSecond;
    undo.AddLambdaChange([&] { Set(mRate, 0.8f); return true; }, [&] { Set(mRate, 0.1f); return true; }, "rate");
    now += kSecond;
    undo.Undo();
    EXPECT_EQ(ValueOf(mRate), 0.1f);
    EXPECT_EQ(ValueOf(mSelector), 1.0f / 3.0f);
}

TEST_F(CustomablePresetParamTest, ClearRecallOnPresetLoad)
{
    auto action = Create(R"(clear-recall-values-on-preset-loading="1")");
    mHost.mPresetLoading = true;
    Set(mRate, 0.25f);
    mHost.mPresetLoading = false;
    Select(3);
    EXPECT_EQ(Affected(), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(CustomablePresetParamTest, EmptyPiecesOfValuesAreSkipped)
{
    auto action = CreateFrom(R"(<customablepresetparam><preset_param name="Chorus Type"/>)"
                             R"(<param name="Rate"/><param name="Depth"/>)"
                             R"(<preset values="0.1,,0.2,"/><preset values=",0.3,0.4"/><preset values="1,1"/>)"
                             R"(</customablepresetparam>)");
    EXPECT_EQ(action->GetPresets()[0], (std::vector<float>{0.1f, 0.2f}));
}

TEST_F(CustomablePresetParamTest, Errors)
{
    const std::string params = R"(<param name="Rate"/><param name="Depth"/>)";
    const std::string presets = R"(<preset values="0,0"/><preset values="0,0"/><preset values="0,0"/>)";
    const struct
    {
        std::string xml;
        std::string expected;
    } cases[] = {
        {"<customablepresetparam>" + params + presets + "</customablepresetparam>",
         "[CustomablePresetParam] should declare one preset_param node"},
        {R"(<customablepresetparam><preset_param name="Chorus Type"/><preset_param name="Nope"/></customablepresetparam>)",
         "[CustomablePresetParam] should declare one preset_param node"},
        {R"(<customablepresetparam><preset_param name="Chorus Type"/>)" + params +
             R"(<preset values="0,0,0"/></customablepresetparam>)",
         "[CustomablePresetParam] not enough or too many values given in preset node according to the number of "
         "affected parameter given"},
        {R"(<customablepresetparam><preset_param name="Plain"/>)" + params + presets + "</customablepresetparam>",
         "[CustomablePresetParam] preset param must be discrete"},
        {R"(<customablepresetparam><preset_param name="Chorus Type"/>)" + params +
             R"(<preset values="0,0"/><preset values="0,0"/></customablepresetparam>)",
         "[CustomablePresetParam] not enough preset nodes were given"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;

    EXPECT_THROW(CreateFrom(R"(<customablepresetparam><preset_param name="Chorus Type"/><param name="Nope"/>)"
                            R"(</customablepresetparam>)"),
                 std::out_of_range);
}
