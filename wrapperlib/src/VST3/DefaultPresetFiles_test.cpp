// Finding and reading the default preset of a bank in a presets root of the test's own.
#include "wrapperlib/src/VST3/DefaultPresetFiles.h"

#include "jucenorvanelib/src/Preset/PresetDataId.h"
#include "jucenorvanelib/src/Preset/PresetSerialization.h"

#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Norvane::WrapperLib {
namespace {

using JuceNorvaneLib::PresetData;
using JuceNorvaneLib::PresetDataId;

std::string PresetText(const std::string& pack, const std::string& name)
{
    PresetData preset(PresetDataId(pack, name, "Pad", "Ann"));
    preset.mId.mInstrument = 103;
    preset.mId.mVariationIndex = 0;
    preset.mFloatParams = {{"Cutoff", 0.25f}};
    std::ostringstream text;
    JuceNorvaneLib::SavePresetDataToStream(text, preset);
    return text.str();
}

constexpr const char* kFeatured = "presets.featured.xml";

class DefaultPresetFilesTest : public ::testing::Test
{
protected:
    std::string Root() const { return mFolder / "presets"; }
    std::string Find(const std::string& bank) const
    {
        return FindDefaultPresetPath("Kestrel3", Root(), kFeatured, bank, mFolder / "tmp/defaultpreset.pref");
    }

    Norvane::testing::TempFolder mFolder;
};

TEST_F(DefaultPresetFilesTest, UserDefaultWinsOverTheFeaturedList)
{
    mFolder.Write("presets/Kestrel3/presets.featured.xml",
                  "<rootnode><item path=\"Kestrel3/Mono/Lead\"/></rootnode>");
    EXPECT_EQ(Find("Mono"), "Kestrel3/Mono/Lead");
    const std::string user = mFolder.Write("tmp/defaultpreset.pref", PresetText("User", "Mine"));
    EXPECT_EQ(Find("Mono"), user);
}

TEST_F(DefaultPresetFilesTest, FeaturedItemsOfTheProductAndBankInDocumentOrder)
{
    mFolder.Write("presets/Kestrel3/presets.featured.xml",
                  "<rootnode><item path=\"Other/Mono/X\"/><item path=\"Kestrel3/Stereo/Wide\"/>"
                  "<item path=\"Kestrel3/Mono/Lead\"/><item path=\"Kestrel3/Mono/Second\"/></rootnode>");
    EXPECT_EQ(Find("Mono"), "Kestrel3/Mono/Lead");
    EXPECT_EQ(Find(""), "Kestrel3/Stereo/Wide");
    EXPECT_EQ(Find("Unlisted"), "");
}

TEST_F(DefaultPresetFilesTest, OtherProductsOnlyFallBackToTheFirstFactoryFileInNameOrder)
{
    mFolder.Write("presets/Kestrel3/presets.featured.xml", "<rootnode><item path=\"Other/Mono/X\"/></rootnode>");
    mFolder.Write("presets/Kestrel3/Factory/Mono/.hidden", "x");
    mFolder.Write("presets/Kestrel3/Factory/Mono/Zeta", "x");
    mFolder.Write("presets/Kestrel3/Factory/Mono/Alpha", "x");
    mFolder.Write("presets/Kestrel3/Factory/Mono/Beta", "x");
    EXPECT_EQ(Find("Mono"), "Kestrel3/Factory/Mono/Alpha");

    mFolder.Write("presets/Kestrel3/Factory/Factory/Init", "x");
    EXPECT_EQ(Find(""), "Kestrel3/Factory/Factory/Init");
}

TEST_F(DefaultPresetFilesTest, MissingOrBrokenFeaturedFileGivesNothing)
{
    EXPECT_EQ(Find("Mono"), "");
    mFolder.Write("presets/Kestrel3/presets.featured.xml", "<rootnode><item path=");
    mFolder.Write("presets/Kestrel3/Factory/Mono/Alpha", "x");
    EXPECT_EQ(Find("Mono"), "");
}

TEST_F(DefaultPresetFilesTest, ReadsRelativeToTheRootAndReportsFailures)
{
    mFolder.Write("presets/Kestrel3/Factory/Mono/Good", PresetText("Mono", "Good"));
    const std::string text = PresetText("Mono", "Broken");
    mFolder.Write("presets/Kestrel3/Factory/Mono/Broken", text.substr(0, text.size() / 3));

    Norvane::testing::LogCapture log({"init"});
    PresetData preset;
    EXPECT_TRUE(LoadDefaultPreset("Kestrel3/Factory/Mono/Good", Root(), preset));
    EXPECT_EQ(preset.mId.mName, "Good");
    EXPECT_FLOAT_EQ(preset.mFloatParams.at("Cutoff"), 0.25f);

    EXPECT_FALSE(LoadDefaultPreset("Kestrel3/Factory/Mono/Broken", Root(), preset));
    EXPECT_TRUE(log.Contains("Read preset failed : ")) << log.Text();
    EXPECT_FALSE(LoadDefaultPreset("Kestrel3/Factory/Mono/Missing", Root(), preset));
    EXPECT_TRUE(log.Contains("Load preset failed [File not found] ")) << log.Text();
    EXPECT_FALSE(LoadDefaultPreset("", Root(), preset));
    EXPECT_TRUE(log.Contains("Load default preset failed - init preset path empty")) << log.Text();
}

class PresetsRootController : public testing::TestBaseController
{
public:
    PresetsRootController(int32_t instrumentId, const std::filesystem::path& resources, std::string root)
        : TestBaseController(instrumentId, resources), mRoot(std::move(root))
    {
    }
    std::string GetPresetsRoot() override { return mRoot; }
    std::string mRoot;
};

TEST_F(DefaultPresetFilesTest, InitDefaultPresetLogsTheBankAndReadsItsDefault)
{
    testing::TestInstrument instrument;
    instrument.AddReservedParams();
    PresetsRootController controller(instrument.GetId(), mFolder / "resources", Root());
    mFolder.Write("presets/Kestrel3/presets.featured.xml", "<rootnode><item path=\"Kestrel3/Mono/Lead\"/></rootnode>");
    mFolder.Write("presets/Kestrel3/Mono/Lead", PresetText("Mono", "Lead"));

    Norvane::testing::LogCapture log({"state"});
    EXPECT_TRUE(controller.InitDefaultPreset("Mono"));
    EXPECT_EQ(controller.GetDefaultPreset().mId.mName, "Lead");
    EXPECT_TRUE(log.Contains("[InitDefaultPreset] Bank:Mono Preset:Lead")) << log.Text();

    EXPECT_FALSE(controller.InitDefaultPreset("X"));
    EXPECT_TRUE(log.Contains("[InitDefaultPreset] Bank:X Preset:\n")) << log.Text();
}

} // namespace
} // namespace Norvane::WrapperLib
