#include "wrapperlib/src/actions/LocalPresetReseter.h"

#include "basictools/resources/Resources.h"
#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"
#include "wrapperlib/src/testsupport/FakePresetLoadManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

class LocalPresetReseterTest : public ActionTestFixture
{
protected:
    LocalPresetReseterTest()
    {
        mRate = mInstrument.AddVstFloat("Arp Rate", 0.0f);
        mGate = mInstrument.AddVstFloat("Arp Gate", 0.0f);
        mSwing = mInstrument.AddVstFloat("Arp Swing", 0.0f);
        mEnable = mInstrument.AddVstFloat("Reset Enable", 1.0f);
        mTable = mInstrument.AddInternalData("Table", "abc");
        UseInstrumentInSlot(0);
        mHost.mPresetManager = &mPresets;
        mHost.mPresetLoading = true;
        // The files sit in testdata/resources/: the resources folder's parent is testdata.
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        Resources::GetInstance()->SetResourcesFolder(KESTREL_SOURCE_DIR "/wrapperlib/src/actions/testdata/");
    }

    ~LocalPresetReseterTest() override { Resources::GetInstance()->SetResourcesFolder(mSavedResources); }

    std::unique_ptr<LocalPresetReseter> Create(const std::string& file, const std::string& enable = "Reset Enable",
                                               const std::string& params = R"(<param name="Arp Rate"/>)"
                                                                           R"(<param name="Arp Gate"/>)"
                                                                           R"(<param name="Arp Swing"/>)")
    {
        std::string xml = R"(<local_preset_reseter path="local_presets/)" + file;
        xml += R"(" reset-enable-param=")";
        xml += enable;
        xml += R"(">)";
        xml += params;
        xml += "</local_preset_reseter>";
        return CreateFromText(xml);
    }

    std::unique_ptr<LocalPresetReseter> CreateFromText(const std::string& xml)
    {
        return LocalPresetReseter::Create(Parse(xml), "local_preset_reseter", SlotResolver(), mHost, mShared);
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { CreateFromText(xml); }); }

    void SetAll(float value)
    {
        for (const uint32_t id : {mRate, mGate, mSwing})
            mManager.SetParamValue(kOriginHost, id, ParamValue(value));
        mManager.ClearRecords();
    }
    bool NothingWritten() const { return mManager.GetAppliedEdits().empty(); }

    FakePresetLoadManager mPresets;
    std::string mSavedResources;
    uint32_t mRate = 0, mGate = 0, mSwing = 0, mEnable = 0, mTable = 0;
};

} // namespace

TEST_F(LocalPresetReseterTest, TheFilesValuesAreWrittenInOrderAfterEveryLoad)
{
    auto reseter = Create("three.xml");
    EXPECT_NE(reseter->GetPath().find("/testdata/resources/local_presets/three.xml"), std::string::npos);
    for (int load = 0; load < 2; ++load)
    {
        SetAll(0.9f);
        mPresets.NotifyPresetLoaded();
        const auto& edits = mManager.GetAppliedEdits();
        ASSERT_EQ(edits.size(), 3u);
        EXPECT_EQ(edits[0].mParamId, mRate);
        EXPECT_EQ(edits[1].mParamId, mGate);
        EXPECT_EQ(edits[2].mParamId, mSwing);
        EXPECT_EQ(edits[0].mOrigin, kOriginBookkeeping);
        EXPECT_EQ(ValueOf(mRate), 0.2f);
        EXPECT_EQ(ValueOf(mGate), 0.5f);
        EXPECT_EQ(ValueOf(mSwing), 1.0f);
    }
    reseter.reset();
    EXPECT_EQ(mPresets.GetListenerCount(), 0u);
}

TEST_F(LocalPresetReseterTest, AFileThatDoesNotMatchWritesNothing)
{
    const struct
    {
        const char* file;
        std::string log;
    } cases[] = {
        {"four.xml",
         "Error, the number of params declared does not correspond to the number of parameters in the preset file"},
        {"wrong_root.xml", " Error on opening XML file ("},
        {"missing.xml", " Error on opening XML file ("},
        {"missing_value.xml", ""},
    };
    for (const auto& c : cases)
    {
        Norvane::testing::LogCapture log;
        auto reseter = Create(c.file);
        SetAll(0.9f);
        mPresets.NotifyPresetLoaded();
        EXPECT_TRUE(NothingWritten()) << c.file;
        if (c.log.empty())
            EXPECT_TRUE(log.Lines().empty()) << c.file;
        else
        {
            EXPECT_TRUE(log.Contains(c.log)) << c.file << ": " << log.Text();
            EXPECT_TRUE(log.Contains("[LoadLocalPreset] ")) << c.file;
        }
        if (std::string(c.file) == "wrong_root.xml")
        {
            EXPECT_TRUE(log.Contains(reseter->GetPath() + ")"));
        }
    }
}

TEST_F(LocalPresetReseterTest, EnableParameterAndStateRestore)
{
    auto reseter = Create("three.xml");
    SetAll(0.9f);
    mManager.SetParamValue(kOriginHost, mEnable, ParamValue(0.4f));
    mManager.ClearRecords();
    mPresets.NotifyPresetLoaded();
    EXPECT_TRUE(NothingWritten());
    mManager.SetParamValue(kOriginHost, mEnable, ParamValue(0.5f));
    mPresets.NotifyPresetLoaded();
    EXPECT_EQ(ValueOf(mRate), 0.2f);

    // During a state restore the enable parameter plays no part; only initialisation counts.
    mHost.mRestoringState = true;
    mManager.SetParamValue(kOriginHost, mEnable, ParamValue(0.0f));
    SetAll(0.9f);
    mHost.mInitialised = false;
    mPresets.NotifyPresetLoaded();
    EXPECT_EQ(ValueOf(mRate), 0.2f);
    SetAll(0.9f);
    mManager.SetParamValue(kOriginHost, mEnable, ParamValue(1.0f));
    mManager.ClearRecords();
    mHost.mInitialised = true;
    mPresets.NotifyPresetLoaded();
    EXPECT_TRUE(NothingWritten());
}

TEST_F(LocalPresetReseterTest, AnEnableNameThatResolvesToNothingMeansAlwaysEnabled)
{
    auto reseter = Create("three.xml", "No Such Param");
    EXPECT_EQ(reseter->GetEnableId(), -1);
    SetAll(0.9f);
    mPresets.NotifyPresetLoaded();
    EXPECT_EQ(ValueOf(mSwing), 1.0f);
}

TEST_F(LocalPresetReseterTest, Errors)
{
    const struct
    {
        const char* xml;
        const char* expected;
    } cases[] = {
        {R"(<local_preset_reseter reset-enable-param="x"/>)",
         "local_preset_reseter: Attribute (path) required not defined"},
        {R"(<local_preset_reseter path="x"/>)",
         "local_preset_reseter: Attribute (reset-enable-param) required not defined"},
        {R"(<local_preset_reseter path="x" reset-enable-param="x"><param name="Nope"/></local_preset_reseter>)",
         "[LocalPresetReseter] preset parameter not found: Nope"},
        {R"(<local_preset_reseter path="x" reset-enable-param="x"><param name="Table"/></local_preset_reseter>)",
         "[LocalPresetReseter] preset parameters must be floats: Table"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;
}
