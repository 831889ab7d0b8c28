#include "jucenorvanelib/src/Preset/PresetVersions.h"

#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/Preset/PresetDataId.h"

#include <gtest/gtest.h>

using namespace Norvane::JuceNorvaneLib;

TEST(PresetVersions, StrictlyGreaterReadsMajorAndMinorOnly)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool greater;
    };
    const Case cases[] = {
        {"2.1", "2.0", true},
        {"2.0.9", "2.0", false},
        {"10.0", "9.9", true},
        {"1.10", "1.9", true},
        {"3", "1.0", false},
        {"", "0.1", false},
        {"1.0", "", true},
        {"-1.5", "0.0.1", false},
        {"99999999999.1", "0.0", true}, // a major out of range reads 0, the minor still counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionAStrictlyGreaterThanVersionB(c.a, c.b), c.greater) << c.a << " > " << c.b;
}

TEST(PresetVersions, AnUnreadableVersionWithADotIsLogged)
{
    Norvane::testing::LogCapture log({"preset"});
    EXPECT_FALSE(VersionAStrictlyGreaterThanVersionB("x.y", "1.0"));
    EXPECT_TRUE(log.Contains("Invalid version string : x.y")) << log.Text();

    Norvane::testing::LogCapture quiet({"preset"});
    EXPECT_FALSE(VersionAStrictlyGreaterThanVersionB("3", "1.0"));
    EXPECT_TRUE(quiet.Lines().empty()) << quiet.Text();
}

TEST(PresetVersions, LowerComparesThreeNumbersLikeTheCLibrary)
{
    EXPECT_TRUE(IsVersionLower("1.2.3", "1.2.10"));
    EXPECT_FALSE(IsVersionLower("1.2.10", "1.2.3"));
    EXPECT_FALSE(IsVersionLower("1.2", "1.2.0"));
    EXPECT_TRUE(IsVersionLowerOrEqual("1.2", "1.2.0"));
    EXPECT_TRUE(IsVersionLowerOrEqual("1.2.0", "1.2.1"));
    EXPECT_FALSE(IsVersionLowerOrEqual("1.3", "1.2.9"));
    // Leading blanks and signs are read, a trailing suffix and a fourth number are not.
    EXPECT_TRUE(IsVersionLowerOrEqual("0.90.1.B", "0.90.1"));
    EXPECT_TRUE(IsVersionLowerOrEqual("0.90.1", "0.90.1.B"));
    EXPECT_TRUE(IsVersionLower(" -1.0", "0.0"));
    EXPECT_TRUE(IsVersionLower("4.9.9", "4.90.0"));
    EXPECT_TRUE(IsVersionLower("", "0.0.1"));
}

TEST(PresetVersions, StampOnlyHostInstrumentIdentities)
{
    PresetDataId other;
    other.mFactory = true;
    StampOrrVersion(27, other, true);
    EXPECT_EQ(other.mOrrVersionFirst, "");
    EXPECT_EQ(other.mOrrVersionLast, "");

    PresetDataId user;
    StampOrrVersion(60, user, true);
    EXPECT_EQ(user.mOrrVersionFirst, "");
    EXPECT_EQ(user.mOrrVersionLast, "3.0.1.6366");

    PresetDataId factory;
    factory.mFactory = true;
    factory.mOrrVersionLast = "2.0";
    StampOrrVersion(60, factory, false);
    EXPECT_EQ(factory.mOrrVersionFirst, "3.0.1.6366");
    EXPECT_EQ(factory.mOrrVersionLast, "2.0");
    factory.mOrrVersionFirst = "1.0";
    StampOrrVersion(60, factory, false);
    EXPECT_EQ(factory.mOrrVersionFirst, "1.0");
}
