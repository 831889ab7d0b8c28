// Preset database set-up: which instruments the preset browser shows, read from the GUI XML, and
// where the database lies.
#include "wrapperlib/src/VST3/BaseController.h"

#include "jucenorvanelib/src/Preset/InstrumentTable.h"

#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

namespace Table = JuceNorvaneLib::InstrumentTable;

class DatabaseController : public testing::TestBaseController
{
public:
    using TestBaseController::TestBaseController;
    using BaseController::SetupPresetDatabase;

    std::string GetPresetsRoot() override { return mRoot; }
    void CreatePresetBrowserController(const std::string& databasePath, const std::vector<std::string>& names,
                                       bool useStore) override
    {
        ++mCreated;
        mDatabasePath = databasePath;
        mNames = names;
        mUseStore = useStore;
    }
    void SetGuiXml(const std::string& path) { mGUIXML = path; }

    std::string mRoot;
    int mCreated = 0;
    std::string mDatabasePath;
    std::vector<std::string> mNames;
    bool mUseStore = true;
};

class PresetDatabaseTest : public ::testing::Test
{
protected:
    PresetDatabaseTest()
    {
        mInstrument.AddReservedParams();
        mController.mRoot = mFolder / "presets";
    }
    // Runs the set-up on a GUI XML of the given text.
    bool Setup(const std::string& guiXml)
    {
        mController.SetGuiXml(mFolder.Write("gui.xml", guiXml));
        mIds.clear();
        return mController.SetupPresetDatabase(mIds);
    }

    Norvane::testing::TempFolder mFolder;
    testing::TestInstrument mInstrument;
    DatabaseController mController{mInstrument.GetId(), mFolder / "resources"};
    std::vector<int32_t> mIds;
};

TEST_F(PresetDatabaseTest, NoDatabaseElementShowsTheProductAlone)
{
    ASSERT_TRUE(Setup("<rootnode/>"));
    EXPECT_EQ(mIds, std::vector<int32_t>{103});
    EXPECT_EQ(mController.mNames, std::vector<std::string>{Table::GetDisplayName(103, true)});
    EXPECT_EQ(mController.mDatabasePath, mFolder / "presets" + "/db.db3");
    EXPECT_FALSE(mController.mUseStore);
}

TEST_F(PresetDatabaseTest, InstrumentListWithBlanksAfterTheCommas)
{
    const std::string first = Table::GetKey(1);
    const std::string second = Table::GetKey(2);
    ASSERT_TRUE(Setup("<rootnode><database instruments=\"" + first + ", " + second + ",\"/></rootnode>"));
    EXPECT_EQ(mController.mNames, (std::vector<std::string>{first, second}));
    EXPECT_EQ(mIds, (std::vector<int32_t>{1, 2}));
}

TEST_F(PresetDatabaseTest, EmptyListAndDefaultName)
{
    ASSERT_TRUE(Setup("<rootnode><database instruments=\"\"/></rootnode>"));
    EXPECT_TRUE(mController.mNames.empty());
    EXPECT_TRUE(mIds.empty());

    ASSERT_TRUE(Setup("<rootnode><database/></rootnode>"));
    EXPECT_EQ(mController.mNames, std::vector<std::string>{Table::GetKey(103)});
    EXPECT_EQ(mIds, std::vector<int32_t>{103});
}

TEST_F(PresetDatabaseTest, UnknownNameThrows)
{
    try
    {
        Setup("<rootnode><database instruments=\"foo\"/></rootnode>");
        FAIL() << "no exception";
    }
    catch (const CException& exception)
    {
        EXPECT_NE(std::string(exception.what()).find("Error: Unknown instrument name 'foo' in gui xml. "),
                  std::string::npos)
            << exception.what();
    }
    EXPECT_EQ(mController.mCreated, 0);
}

TEST_F(PresetDatabaseTest, MissingGuiXmlIsLoggedAndCreatesNothing)
{
    Norvane::testing::LogCapture log({"init"});
    const std::string missing = mFolder / "none_gui.xml";
    mController.SetGuiXml(missing);
    EXPECT_FALSE(mController.SetupPresetDatabase(mIds));
    EXPECT_TRUE(log.Contains("GUI XML file not found for database initialization " + missing)) << log.Text();
    EXPECT_FALSE(Setup("<other/>"));
    EXPECT_EQ(mController.mCreated, 0);
}

} // namespace
} // namespace Norvane::WrapperLib
