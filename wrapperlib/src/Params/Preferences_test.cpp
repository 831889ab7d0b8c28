#include "wrapperlib/src/Params/Preferences.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "basictools/xml/XMLTools.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

using namespace Norvane::WrapperLib;
using Norvane::testing::LogCapture;
using Norvane::testing::TempFolder;

namespace {

// A slot's preferences whose file lies in "<temp>/tmp/plugin.pref.xml".
struct Fixture
{
    Fixture()
    {
        std::filesystem::create_directories(folder.Path() / "tmp");
        preferences.SetFilePath((folder.Path() / "resources").string());
    }

    std::string Write(const std::string& body)
    {
        return folder.Write("tmp/plugin.pref.xml",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n" + body + "</rootnode>\n");
    }
    std::string Read() const { return Norvane::xml_tools::ReadFileToString(preferences.GetFilePath()); }

    TempFolder folder;
    Preferences preferences;
};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(Preferences, TheFileLiesInTheTmpFolderBesideTheBaseFolder)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/data/Kestrel/resources", "/data/Kestrel/tmp/plugin.pref.xml"},
        {"/data/Kestrel/resources/", "/data/Kestrel/tmp/plugin.pref.xml"},
        {"C:\\Kestrel\\resources", "C:\\Kestrel/tmp/plugin.pref.xml"},
        {"resources", "/tmp/plugin.pref.xml"},
    };
    for (const auto& [base, expected] : cases)
    {
        Preferences preferences;
        preferences.SetFilePath(base);
        EXPECT_EQ(preferences.GetFilePath(), expected) << base;
    }
}

TEST(Preferences, SaveWritesEntriesInTheirOrderAndLoadReadsThemBack)
{
    Fixture f;
    f.preferences.SetFloatPreference("Zeta", 0.25f);
    f.preferences.SetFloatPreference("Alpha", 1e-3f);
    f.preferences.SetDataPreference("Blob", reinterpret_cast<const uint8_t*>("foobar"), 6);
    f.preferences.GetGuiValues()["zoom"] = 1.5f;
    f.preferences.GetGuiValues()["b"] = 2.0f;
    f.preferences.GetGuiTexts()["skin"] = "Dark & \"light\"";
    ASSERT_TRUE(f.preferences.Save());
    EXPECT_EQ(f.Read(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<rootnode>\n"
                        "\t<param name=\"Zeta\" value=\"0.250000\"/>\n"
                        "\t<param name=\"Alpha\" value=\"0.001000\"/>\n"
                        "\t<gui name=\"b\" value=\"2.000000\"/>\n"
                        "\t<gui name=\"zoom\" value=\"1.500000\"/>\n"
                        "\t<guiStr name=\"skin\" value='Dark &amp; \"light\"'/>\n"
                        "\t<param name=\"Blob\" data=\"Zm9vYmFy\"/>\n"
                        "</rootnode>\n");

    Preferences loaded;
    loaded.SetFilePath((f.folder.Path() / "resources").string());
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.GetParamValues().size(), 2u);
    EXPECT_EQ(loaded.GetParamValues()[0].mName, "Zeta");
    EXPECT_FLOAT_EQ(loaded.GetParamValues()[1].mValue, 0.001f);
    ASSERT_EQ(loaded.GetParamData().size(), 1u);
    EXPECT_EQ(loaded.GetParamData()[0].mBytes, Bytes("foobar"));
    EXPECT_EQ(loaded.GetGuiValues(), f.preferences.GetGuiValues());
    EXPECT_EQ(loaded.GetGuiTexts(), f.preferences.GetGuiTexts());
}

TEST(Preferences, NumbersAreReadAndWrittenInTheCLocale)
{
    Fixture f;
    f.Write("<param name=\"a\" value=\"1e-3\"/>\n<param name=\"b\" value=\"loud\"/>\n"
            "<gui name=\"c\" value=\"  2.5xyz\"/>\n");
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previous = saved != nullptr ? saved : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    const bool loaded = f.preferences.Load();
    const bool saved_ok = f.preferences.Save();
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(saved_ok);
    EXPECT_FLOAT_EQ(f.preferences.GetParamValues()[0].mValue, 0.001f);
    EXPECT_EQ(f.preferences.GetParamValues()[1].mValue, 0.0f);
    EXPECT_FLOAT_EQ(f.preferences.GetGuiValues().at("c"), 2.5f);
    EXPECT_NE(f.Read().find("<param name=\"a\" value=\"0.001000\"/>"), std::string::npos);
}

TEST(Preferences, DuplicateNamesLoadAndTheSetterUpdatesTheFirst)
{
    Fixture f;
    f.Write("<param name=\"a\" value=\"0.1\"/>\n<param name=\"a\" value=\"0.2\"/>\n"
            "<gui name=\"g\" data=\"AQI=\"/>\n<other name=\"x\" value=\"1\"/>\n");
    ASSERT_TRUE(f.preferences.Load());
    ASSERT_EQ(f.preferences.GetParamValues().size(), 2u);
    f.preferences.SetFloatPreference("a", 0.9f);
    EXPECT_FLOAT_EQ(f.preferences.GetParamValues()[0].mValue, 0.9f);
    EXPECT_FLOAT_EQ(f.preferences.GetParamValues()[1].mValue, 0.2f);
    // A "data" attribute makes parameter data whatever the tag; unknown tags are ignored.
    ASSERT_EQ(f.preferences.GetParamData().size(), 1u);
    EXPECT_EQ(f.preferences.GetParamData()[0].mName, "g");
    EXPECT_EQ(f.preferences.GetParamData()[0].mBytes, (std::vector<uint8_t>{1, 2}));
    EXPECT_TRUE(f.preferences.GetGuiValues().empty());
    f.preferences.SetDataPreference("g", nullptr, 0);
    f.preferences.SetDataPreference("h", reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_TRUE(f.preferences.GetParamData()[0].mBytes.empty());
    EXPECT_EQ(f.preferences.GetParamData()[1].mBytes, Bytes("x"));
}

TEST(Preferences, BrokenBase64KeepsTheBytesBeforeTheBadCharacter)
{
    LogCapture log({"Preferences "});
    Fixture f;
    f.Write("<param name=\"blob\" data=\"Zm9v*YmFy\"/>\n<param name=\"after\" value=\"0.5\"/>\n");
    ASSERT_TRUE(f.preferences.Load());
    ASSERT_EQ(f.preferences.GetParamData().size(), 1u);
    EXPECT_EQ(f.preferences.GetParamData()[0].mBytes, Bytes("foo"));
    EXPECT_EQ(f.preferences.GetParamValues().size(), 1u);
    EXPECT_TRUE(log.Contains("| Preferences  |"));
    EXPECT_TRUE(log.Contains(" Error while reading preference (bad data for data pref blob)"));
}

TEST(Preferences, LoadFailures)
{
    struct Case
    {
        const char* mName;
        const char* mBody;      // null: no file
        const char* mLogLine;
        size_t mValuesKept;
    };
    const std::vector<Case> cases = {
        {"missing file", nullptr, " xml pref file not found : ", 0},
        {"element without name", "<param name=\"a\" value=\"1\"/>\n<param value=\"2\"/>\n<param name=\"c\" value=\"3\"/>\n",
         "[XML] Error on parse preferences file ", 1},
        {"element without value", "<param name=\"a\" value=\"1\"/>\n<gui name=\"b\"/>\n",
         "Attribute (value) required not defined", 1},
    };
    for (const Case& c : cases)
    {
        LogCapture log({"gui"});
        Fixture f;
        f.preferences.SetFloatPreference("stale", 1.0f);
        if (c.mBody != nullptr)
            f.Write(c.mBody);
        EXPECT_FALSE(f.preferences.Load()) << c.mName;
        EXPECT_EQ(f.preferences.GetParamValues().size(), c.mValuesKept) << c.mName;
        EXPECT_TRUE(log.Contains(c.mLogLine)) << c.mName << "\n" << log.Text();
        EXPECT_TRUE(log.Contains(f.preferences.GetFilePath())) << c.mName;
    }

    LogCapture log({"gui"});
    Fixture f;
    f.folder.Write("tmp/plugin.pref.xml", "<?xml version=\"1.0\"?>\n<other/>\n");
    EXPECT_FALSE(f.preferences.Load());
    EXPECT_TRUE(log.Contains(" Error on opening preferences XML file : " + f.preferences.GetFilePath()));
    f.folder.Write("tmp/plugin.pref.xml", "<rootnode><param name=\"a\"");
    EXPECT_FALSE(f.preferences.Load());
    EXPECT_TRUE(log.Contains("[XML] Error on parse preferences file "));
}

TEST(Preferences, ASaveThatCannotWriteLeavesThePreviousFile)
{
    LogCapture log({"gui"});
    Fixture f;
    f.preferences.SetFloatPreference("a", 0.5f);
    ASSERT_TRUE(f.preferences.Save());
    const std::string before = f.Read();

    // A file-size limit makes the write fail part-way, for any user (root included).
    for (int i = 0; i < 1000; ++i)
        f.preferences.SetFloatPreference(std::string("p").append(std::to_string(i)), 0.75f);
    rlimit savedLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
    rlimit smallLimit = savedLimit;
    smallLimit.rlim_cur = 4096;
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &smallLimit), 0);
    const bool saved = f.preferences.Save();
    ::setrlimit(RLIMIT_FSIZE, &savedLimit);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.Contains(" Failed to save preferences on file " + f.preferences.GetFilePath()));
    EXPECT_EQ(f.Read(), before);

    // A value that is not valid UTF-8 makes the printer throw: caught, logged, nothing written.
    f.preferences.GetGuiTexts()["bad"] = "\xff\xfe";
    EXPECT_FALSE(f.preferences.Save());
    EXPECT_TRUE(log.Contains("[XML] Error on write preferences file " + f.preferences.GetFilePath() + " : "));
    std::vector<std::string> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(f.folder.Path() / "tmp"))
        leftovers.push_back(entry.path().filename().string());
    EXPECT_EQ(leftovers, (std::vector<std::string>{"plugin.pref.xml"}));
}

} // namespace
