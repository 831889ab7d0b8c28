#include "basictools/resources/Resources.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <iostream>
#include <thread>

using Norvane::DynamicLibrary;
using Norvane::Resources;
using Norvane::testing::ScopedEnv;
using Norvane::testing::TempFolder;

TEST(Resources, SearchListOfAModule)
{
    Resources resources("/A/B/C/m.so", "/PD/");
    const std::vector<std::string> expected{
        "/A/B/C/", "/A/B/C/resources/", "/A/B/resources/", "/A/B/", "", "/A/data/resources/",
        "/PD/Norvane/m/", "/PD/Norvane/m/resources/"};
    EXPECT_EQ(resources.GetSearchList(), expected);
    EXPECT_EQ(resources.GetProductName(), "m");
    EXPECT_EQ(resources.GetProgramDataPath(), "/PD");
}

TEST(Resources, TestHostIsRecognisedByTheExecutableBaseName)
{
    EXPECT_TRUE(Resources::IsTestHostName("/build/wrapperlibtests"));
    EXPECT_TRUE(Resources::IsTestHostName("C:\\bin\\wrapperlibtests.exe"));
    EXPECT_TRUE(Resources::IsTestHostName("/x/libwrapperlibtests.so"));
    EXPECT_FALSE(Resources::IsTestHostName("/build/wrapperlib_tests"));
    EXPECT_FALSE(Resources::IsTestHostName("/hosts/Reaper"));
    EXPECT_FALSE(Resources::IsTestHost()); // this binary is basictools_tests
}

TEST(Resources, ProductNameRule)
{
    EXPECT_EQ(Resources("/x/Orrery 3.so", "/PD").GetProductName(), "Orrery 4");
    EXPECT_EQ(Resources("/x/Orrery 2.so", "/PD").GetProductName(), "Orrery 2");
    EXPECT_EQ(Resources("", "/PD").GetProductName(), "");
}

class ResourcesInTree : public ::testing::Test
{
protected:
    // A module at <tmp>/root/bin/Release/kestrel.so and program data at <tmp>/pd.
    std::string Module() const { return mTree / "root/bin/Release/kestrel.so"; }
    std::string ProgramData() const { return mTree / "pd"; }
    TempFolder mTree;
};

TEST_F(ResourcesInTree, FindFileTriesResourcesFolderThenTheList)
{
    Resources resources(Module(), ProgramData());
    resources.EnsureSearchList();
    mTree.Write("root/bin/resources/layout.xml", "<a/>");
    mTree.Write("pd/Norvane/kestrel/resources/only-here.xml", "<b/>");

    std::string folder;
    ASSERT_TRUE(resources.FindFile("layout.xml", folder, true));
    EXPECT_EQ(folder, mTree / "root/bin/resources/");
    ASSERT_TRUE(resources.FindFile("only-here.xml", folder, true));
    EXPECT_EQ(folder + "only-here.xml", mTree / "pd/Norvane/kestrel/resources/only-here.xml");

    mTree.Write("custom/layout.xml", "<c/>");
    resources.SetResourcesFolder(mTree / "custom");
    ASSERT_TRUE(resources.FindFile("layout.xml", folder, false));
    EXPECT_EQ(folder, mTree / "custom/");

    folder = "unchanged";
    EXPECT_FALSE(resources.FindFile("missing.xml", folder, false));
    EXPECT_EQ(folder, "unchanged");
}

TEST_F(ResourcesInTree, AbsoluteNamesNeverUseTheList)
{
    Resources resources(Module(), ProgramData());
    resources.EnsureSearchList();
    const std::string file = mTree.Write("abs.txt", "x");
    std::string folder = "something";
    EXPECT_TRUE(resources.FindFile(file, folder, true));
    EXPECT_EQ(folder, "");
    // Present in the module's folder, but an absolute name is only looked up as it is.
    mTree.Write("root/bin/Release/rel.txt", "x");
    EXPECT_FALSE(resources.FindFile("/rel.txt", folder, false));
    EXPECT_FALSE(resources.FindFile("\\rel.txt", folder, false));
    EXPECT_FALSE(resources.FindFile("C:rel.txt", folder, false));
    EXPECT_TRUE(resources.FindFile("rel.txt", folder, false));
}

TEST_F(ResourcesInTree, AddNewResourcesPathMovesAnExistingEntryToTheFront)
{
    Resources resources(Module(), ProgramData());
    const std::string entry = mTree / "root/bin/resources/";
    resources.AddNewResourcesPath(mTree / "root/bin/resources");
    std::vector<std::string> list = resources.GetSearchList();
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list.front(), entry);
    EXPECT_EQ(std::count(list.begin(), list.end(), entry), 1);
    EXPECT_EQ(resources.GetResourcesFolder(), entry);

    resources.AddNewResourcesPath(mTree / "other/");
    resources.AddNewResourcesPath(entry);
    list = resources.GetSearchList();
    EXPECT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0], entry);
    EXPECT_EQ(list[1], mTree / "other/");
}

TEST_F(ResourcesInTree, SharedFolderPrefersTheDevelopmentTree)
{
    Resources resources(Module(), ProgramData());
    try
    {
        resources.GetSharedFolder();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "ERROR : unable to find Shared folder");
    }
    std::filesystem::create_directories(mTree.Path() / "pd/Norvane/Shared");
    EXPECT_EQ(resources.GetSharedFolder(), mTree / "pd/Norvane/Shared/");
    std::filesystem::create_directories(mTree.Path() / "root/data/Shared");
    EXPECT_EQ(resources.GetSharedFolder(), mTree / "root/data/Shared/");
    EXPECT_EQ(resources.GetSharedPacksImagesFolder(), mTree / "root/data/Shared/" + "/images/sornet8_images/packs");
}

TEST_F(ResourcesInTree, SharedLibraryLookup)
{
    Resources resources(Module(), ProgramData());
    try
    {
        resources.FindSharedLibraryFolder("sqlite");
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "ERROR : unable to find sqlite folder");
    }

    mTree.Write("pd/Norvane/Shared/x64/sqlite.so", "");
    EXPECT_EQ(resources.GetSharedLibraryPath("sqlite"), mTree / "pd/Norvane/Shared/x64/sqlite.so");

    // With a resources folder, its sibling "Shared" folder comes first.
    std::filesystem::create_directories(mTree.Path() / "root/bin/res");
    resources.SetResourcesFolder(mTree / "root/bin/res");
    mTree.Write("root/bin/Shared/x64/sqlite.so", "");
    EXPECT_EQ(resources.FindSharedLibraryFolder("sqlite"), mTree / "root/bin/res/../Shared/x64");
}

TEST_F(ResourcesInTree, SharedLibraryIsNeverTakenFromTheCurrentDirectory)
{
    Resources resources(Module(), ProgramData());
    TempFolder workingFolder;
    workingFolder.Write("loneport.so", "");
    workingFolder.Write("loneport.dll", "");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(workingFolder.Path());
    EXPECT_THROW(resources.FindSharedLibraryFolder("loneport"), std::runtime_error);
    std::filesystem::current_path(previous);
}

TEST(Resources, IsInDataFolder)
{
    std::string folder;
    EXPECT_TRUE(Resources::IsInDataFolder("/x/y/data/file.xml", folder));
    EXPECT_EQ(folder, "/x/y");
    EXPECT_FALSE(Resources::IsInDataFolder("/x/y/database/file.xml", folder));
    EXPECT_EQ(folder, "/x/y/database");
}

TEST(DynamicLibrary, LoadsBySystemNameAndReportsFailures)
{
    DynamicLibrary library;
    EXPECT_FALSE(library.LoadLib("/nonexistent/library.dll"));
    EXPECT_FALSE(library.GetLastError().empty());
    ASSERT_TRUE(library.LoadLib("libm.so.6")) << library.GetLastError();
    EXPECT_NE(library.GetFunction("cos"), nullptr);
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
}

TEST(LoadLogConf, FirstPlugInObjectReadsTheFileAndTheLastEndsTheLogger)
{
    TempFolder programData;
    ScopedEnv env("KESTREL_PROGRAMDATA", programData.Path().string());
    Resources::DestroyInstance();
    CLog::DestroyInstance();
    const std::string product = Resources::GetInstance()->GetProductName();
    programData.Write("Norvane/" + product + "/log.conf", "LogInRelease 1\ngui info\n");

    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    Norvane::LoadLogConf();
    EXPECT_TRUE(CLog::GetInstance()->IsEnabled("gui", CLog::Info));
    CLog::GetInstance()->SetCategoryLevel("gui", CLog::Error);
    Norvane::LoadLogConf(); // a second plug-in object does not read the file again
    EXPECT_FALSE(CLog::GetInstance()->IsEnabled("gui", CLog::Info));
    Norvane::ReleaseLogConf();
    EXPECT_TRUE(CLog::HasInstance());
    Norvane::ReleaseLogConf();
    EXPECT_FALSE(CLog::HasInstance());
    Norvane::LoadLogConf(); // the count is back at 0: read again
    EXPECT_TRUE(CLog::GetInstance()->IsEnabled("gui", CLog::Info));
    Norvane::ReleaseLogConf();
    std::cout.rdbuf(saved);
    Resources::DestroyInstance();
}

TEST(Platform, ThreadNameIsCutTo15Characters)
{
    std::string name;
    std::thread([&] {
        Norvane::SetCurrentThreadName("KestrelPresetLoaderWorker");
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
        name = buffer;
    }).join();
    EXPECT_EQ(name, "KestrelPresetLo");
}

TEST(Platform, FoldersComeFromTheEnvironmentOverride)
{
    ScopedEnv programData("KESTREL_PROGRAMDATA", "/tmp/pd-root//");
    ScopedEnv desktop("KESTREL_DESKTOP", "/tmp/desk");
    std::string path;
    ASSERT_TRUE(Norvane::platform::GetKnownFolder(Norvane::platform::KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "/tmp/pd-root");
    ASSERT_TRUE(Norvane::platform::GetKnownFolder(Norvane::platform::KnownFolder::Desktop, path));
    EXPECT_EQ(path, "/tmp/desk");
    EXPECT_EQ(Norvane::platform::MapLibraryName("x64/sqlite.dll"), "x64/sqlite.so");
    EXPECT_EQ(Norvane::platform::MapLibraryName("libm.so.6"), "libm.so.6");
    EXPECT_NE(Resources::GetModulePath().find("basictools_tests"), std::string::npos);
    EXPECT_EQ(Resources::GetHostPath(), Resources::GetModulePath());
}
