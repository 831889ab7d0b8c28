#include "basictools/log/CLog.h"
#include "basictools/log/testdata/LogTestSupport.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <iostream>
#include <regex>

using Norvane::testing::ReadWholeFile;
using Norvane::testing::TempFolder;

namespace {

struct CollectingOutput : CLog::Output
{
    void OnLogLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

} // namespace

TEST_F(LogTest, WithoutConfigurationNothingIsWritten)
{
    CollectingOutput output;
    CLog::GetInstance()->SetOutput(&output);
    CLog::Log("gui", CLog::Assert, "never");
    EXPECT_FALSE(CLog::GetInstance()->IsEnabled("gui", CLog::Assert));
    EXPECT_TRUE(output.lines.empty());
    EXPECT_EQ(Captured(), "");
    CLog::GetInstance()->SetOutput(nullptr);
}

TEST_F(LogTest, RotationCyclesThroughThreeFiles)
{
    const std::string base = mFolder / "logs/log.txt";
    std::filesystem::create_directories(mFolder.Path() / "logs");
    const char* expected[] = {"log_0.txt", "log_1.txt", "log_2.txt", "log_0.txt"};
    for (const char* name : expected)
    {
        CLog::DestroyInstance();
        InitFrom("OutputFile " + base + "\nLogRotate 3\ncommon info\n");
        CLog::Log("common", CLog::Info, "written to ", name);
        CLog::DestroyInstance();
        const std::string content = ReadWholeFile(mFolder / (std::string("logs/") + name));
        EXPECT_NE(content.find(std::string("written to ") + name), std::string::npos) << name;
    }
    EXPECT_EQ(ReadWholeFile(mFolder / "logs/log_N.txt"), "0");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "logs/log_3.txt"));
}

TEST_F(LogTest, RotationWithoutExtensionAndDottedFolder)
{
    std::filesystem::create_directories(mFolder.Path() / "my.logs");
    InitFrom("OutputFile " + (mFolder / "my.logs/run") + "\nLogRotate 2\n");
    CLog::DestroyInstance();
    EXPECT_TRUE(std::filesystem::exists(mFolder / "my.logs/run_0"));
    EXPECT_EQ(ReadWholeFile(mFolder / "my.logs/run_N"), "0");
}

TEST_F(LogTest, FileStartsWithRedirectionLineAndTextColumnsHaveFixedWidths)
{
    const std::string file = mFolder / "out.txt";
    InitFrom("OutputFile " + file + "\nExtendedFilename 0\ncommon debug\nlongcategoryname debug\n");
    CLog::Log("common", CLog::Info, "hello ", 42);
    CLog::Log("common", CLog::Warning, "careful");
    CLog::Log("longcategoryname", CLog::Debug, "wide");
    CLog::DestroyInstance();

    std::istringstream lines(ReadWholeFile(file));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "#### Stdout redirected to file " + file);
    std::getline(lines, line);
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\| [0-9 ]{9} \| T[0-9 ]{5,} \| common      \| info    \| hello 42)")))
        << line;
    std::getline(lines, line);
    EXPECT_NE(line.find(" | warning | careful"), std::string::npos) << line;
    std::getline(lines, line);
    EXPECT_NE(line.find(" | longcategoryname | debug   | wide"), std::string::npos) << line;
}

TEST_F(LogTest, CsvQuotesTheMessageAndDoublesItsQuotes)
{
    const std::string file = mFolder / "out.csv";
    InitFrom("OutputFile " + file + "\nExtendedFilename 0\nCsvFormat 1\npreset error\n");
    CLog::Log("preset", CLog::Error, "bad \"name\", really");
    CLog::DestroyInstance();
    const std::string content = ReadWholeFile(file);
    EXPECT_TRUE(std::regex_search(content, std::regex(R"(\n-?[0-9]+,[0-9]+,preset,error,"bad ""name"", really"\n)")))
        << content;
}

TEST_F(LogTest, DefaultNameGetsCreationDateAfterTheExtension)
{
    const std::string file = mFolder / "x_Log.txt";
    InitFrom("OutputFile " + file + "\n");
    CLog::DestroyInstance();
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
    {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, std::regex(R"(x_Log\.txt_[0-9]{4}_[A-Z][a-z]{2}_[_0-9][0-9]_[0-9]{2}-[0-9]{2}-[0-9]{2})")))
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(LogTest, PlainFileNameGoesToTheDesktop)
{
    InitFrom("OutputFile plain.txt\nExtendedFilename 0\n");
    CLog::DestroyInstance();
    EXPECT_TRUE(std::filesystem::exists(mFolder / "plain.txt"));
}

TEST_F(LogTest, ConfigurationParsing)
{
    const std::string conf = "// comment\n"
                             "# comment\n"
                             "   \t \n"
                             "PERF_LOGGER 1\n"
                             "PERF_FLAG a b c\n"
                             "OutputFile C:/My Logs/x.txt\n"
                             "gui info\n"
                             "gui debug\n"
                             "midi X\n"
                             "outputfile debug\n"
                             "LogRotate 2\n"
                             "ExtendedFilename 1\n"
                             " #notacomment warning\n"
                             "DebugAllFlag 1\n"
                             "database error\n";
    const std::string path = mFolder.Write("parse.conf", conf);
    const CLog::Config config = CLog::ParseConfFile(path);
    const std::string out = Captured();

    EXPECT_NE(out.find("## WARNING : this line is ignored as not well-formed OutputFile C:/My Logs/x.txt"),
              std::string::npos);
    EXPECT_EQ(out.find("PERF_"), std::string::npos);
    EXPECT_NE(out.find("Log level X not existing."), std::string::npos);
    EXPECT_NE(out.find("## LogRotate : 2"), std::string::npos);
    EXPECT_TRUE(config.mOutputFile.empty());
    EXPECT_EQ(config.mCategories.at("gui"), 1);        // the first line wins
    EXPECT_EQ(config.mCategories.at("midi"), 4);       // unknown level name
    EXPECT_EQ(config.mCategories.at("outputfile"), 0); // a key in another case is a category
    EXPECT_EQ(config.mCategories.at("database"), 0);   // after DebugAllFlag
    EXPECT_EQ(config.mCategories.at("#notacomment"), 3);
    EXPECT_EQ(config.mLogRotate, 2);
    EXPECT_FALSE(config.mExtendedFilename); // ExtendedFilename after a positive LogRotate changes nothing
}

TEST_F(LogTest, OverlongLineIsCutButReadingGoesOn)
{
    const std::string conf = "gui " + std::string(300, 'x') + "\nmidi notice\n";
    const CLog::Config config = CLog::ParseConfFile(mFolder.Write("long.conf", conf));
    EXPECT_EQ(config.mCategories.at("midi"), 2);
}

TEST_F(LogTest, UnknownLevelNameFallsBackToError)
{
    EXPECT_EQ(CLog::ParseLevelName("X"), 4);
    EXPECT_NE(Captured().find("Log level X not existing.\n"), std::string::npos);
    EXPECT_EQ(CLog::ParseLevelName("warning"), 3);
    EXPECT_EQ(CLog::ParseLevelName("Warning"), 4);
}

TEST_F(LogTest, ConsoleOnlyShowsWarningsOfUnnamedCategoriesWithColours)
{
    CLog* log = InitFrom("LogInRelease 1\n");
    CollectingOutput output;
    log->SetOutput(&output);
    CLog::Log("anything", CLog::Notice, "hidden");
    CLog::Log("anything", CLog::Warning, "shown");
    CLog::Log("anything", CLog::Error, "red");
    log->SetOutput(nullptr);
    ASSERT_EQ(output.lines.size(), 2u);
    const std::string out = Captured();
    EXPECT_EQ(out.find("hidden"), std::string::npos);
    EXPECT_NE(out.find("\x1b[1;33m| "), std::string::npos);
    EXPECT_NE(out.find("shown\n\x1b[0m"), std::string::npos);
    EXPECT_NE(out.find("\x1b[1;31m| "), std::string::npos);
}

TEST_F(LogTest, SetCategoryLevelOverridesTheFile)
{
    CLog* log = InitFrom("LogInRelease 1\nLogOutputColors 0\ngui error\n");
    EXPECT_FALSE(log->IsEnabled("gui", CLog::Info));
    log->SetCategoryLevel("gui", CLog::Info);
    EXPECT_TRUE(log->IsEnabled("gui", CLog::Info));
    EXPECT_NE(Captured().find("[LOG] Setting category gui to level info\n"), std::string::npos);
}

TEST_F(LogTest, StandardOutputIsRestoredWhenTheLoggerGoes)
{
    std::streambuf* before = std::cout.rdbuf();
    InitFrom("OutputFile " + (mFolder / "r.txt") + "\nExtendedFilename 0\n");
    EXPECT_NE(std::cout.rdbuf(), before);
    CLog::DestroyInstance();
    EXPECT_EQ(std::cout.rdbuf(), before);
    std::cout << "after" << std::flush;
    EXPECT_NE(Captured().find("after"), std::string::npos);
}

TEST_F(LogTest, MissingConfigurationIsReported)
{
    CLog* log = CLog::GetInstance();
    {
        std::lock_guard<std::mutex> lock(log->GetMutex());
        log->InitLog(mFolder / "absent.conf", std::string(), true);
        log->InitLog(std::string(), std::string(), false);
    }
    EXPECT_NE(Captured().find("Conf file " + (mFolder / "absent.conf") + " not found.\n"), std::string::npos);
    EXPECT_NE(Captured().find("#### Log conf file empty.\n"), std::string::npos);
    EXPECT_FALSE(log->IsEnabled("gui", CLog::Assert));
}

TEST_F(LogTest, NoOutputFileNameCreatesNoFile)
{
    TempFolder workingFolder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(workingFolder.Path());
    InitFrom("gui debug\n"); // categories but no OutputFile, date suffix on by default
    CLog::Log("gui", CLog::Error, "nowhere");
    CLog::DestroyInstance();
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(workingFolder.Path()));
}
