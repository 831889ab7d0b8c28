// The engine module loader over the fake engine modules (built beside the tests) and files that
// are no modules.

#include "wrapperlib/src/NorvaneProcessor/LoadProcessorLibrary.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

/// Asks the fake module loaded in `library` one of its counters.
int Counter(const DynamicLibrary& library, const char* name)
{
    auto function = reinterpret_cast<int (*)()>(library.GetFunction(name));
    return function != nullptr ? function() : -1;
}

bool IsModuleLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

class LoadProcessorLibraryTest : public ::testing::Test
{
protected:
    Norvane::testing::LogCapture mLog{"process"};
    DynamicLibrary mLibrary;
};

TEST_F(LoadProcessorLibraryTest, LoadsTheMainFactoryAndLogsItsTexts)
{
    {
        ProcessorFactoryPair pair = LoadProcessorLibrary(mLibrary, FAKEENGINEMAIN_PATH);
        ASSERT_NE(pair.mProcessorFactory, nullptr);
        EXPECT_EQ(pair.mPreProcessorFactory, nullptr);
        EXPECT_STREQ(pair.mProcessorFactory->mName, "FakeEngine");
        EXPECT_EQ(Counter(mLibrary, "FakeEngineLiveFactories"), 1);
    }
    EXPECT_TRUE(mLibrary.IsLoaded());
    EXPECT_EQ(Counter(mLibrary, "FakeEngineLiveFactories"), 0);
    const std::string text = mLog.Text();
    for (const std::string& line : {std::string("Loading PlugIn ") + FAKEENGINEMAIN_PATH + "...", std::string("Loaded."),
                                   std::string("Factory Create Ptr found."), std::string("Factory loaded"),
                                   std::string(" -- Version : 1.2.3"), std::string(" -- Vendor  : Fake Vendor"),
                                   std::string(" -- Name    : FakeEngine")})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(LoadProcessorLibraryTest, PreProcessorFactoryComesWhenExported)
{
    ProcessorFactoryPair pair = LoadProcessorLibrary(mLibrary, FAKEENGINEPREANDMAIN_PATH);
    ASSERT_NE(pair.mProcessorFactory, nullptr);
    ASSERT_NE(pair.mPreProcessorFactory, nullptr);
    EXPECT_STREQ(pair.mPreProcessorFactory->mName, "FakePre");
    EXPECT_EQ(Counter(mLibrary, "FakeEngineLiveFactories"), 2);
}

TEST_F(LoadProcessorLibraryTest, MissingFileIsNotLoaded)
{
    Norvane::testing::TempFolder folder;
    const std::string path = folder / "absent.so";
    ProcessorFactoryPair pair = LoadProcessorLibrary(mLibrary, path);
    EXPECT_EQ(pair.mProcessorFactory, nullptr);
    EXPECT_EQ(pair.mPreProcessorFactory, nullptr);
    EXPECT_FALSE(mLibrary.IsLoaded());
    EXPECT_TRUE(mLog.Contains("Library not found - Path = " + path));
}

TEST_F(LoadProcessorLibraryTest, TextFileNamedLikeAModuleIsRefusedWithTheSystemsText)
{
    Norvane::testing::TempFolder folder;
    const std::string path = folder.Write("notAnEngine.so", "This is a text file, not an engine module.\n");
    ProcessorFactoryPair pair = LoadProcessorLibrary(mLibrary, path);
    EXPECT_EQ(pair.mProcessorFactory, nullptr);
    EXPECT_FALSE(mLibrary.IsLoaded());
    const std::string prefix = "Library not loaded - Path = " + path + " Error : ";
    const std::string text = mLog.Text();
    const size_t at = text.find(prefix);
    ASSERT_NE(at, std::string::npos) << text;
    // dlerror's text names the file and what is wrong with it.
    EXPECT_NE(text.find(path, at + prefix.size()), std::string::npos) << text;
}

TEST_F(LoadProcessorLibraryTest, PreProcessorOnlyModuleIsRefusedWithoutCallingIt)
{
    ProcessorFactoryPair pair = LoadProcessorLibrary(mLibrary, FAKEENGINEPREONLY_PATH);
    EXPECT_EQ(pair.mProcessorFactory, nullptr);
    EXPECT_EQ(pair.mPreProcessorFactory, nullptr);
    EXPECT_TRUE(mLog.Contains("Factory Create Error : "));
    ASSERT_TRUE(mLibrary.IsLoaded());  // the module stays until the next load or the handle's end
    EXPECT_EQ(Counter(mLibrary, "FakeEngineEntryCalls"), 0);
}

TEST_F(LoadProcessorLibraryTest, NullMainFactoryDestroysThePreProcessorFactory)
{
    ProcessorFactoryPair pair = LoadProcessorLibrary(mLibrary, FAKEENGINENULLMAIN_PATH);
    EXPECT_EQ(pair.mProcessorFactory, nullptr);
    EXPECT_EQ(pair.mPreProcessorFactory, nullptr);
    EXPECT_TRUE(mLog.Contains("ERROR : Factory could not be created"));
    ASSERT_TRUE(mLibrary.IsLoaded());
    EXPECT_EQ(Counter(mLibrary, "FakeEngineEntryCalls"), 2);
    EXPECT_EQ(Counter(mLibrary, "FakeEngineLiveFactories"), 0);
}

TEST_F(LoadProcessorLibraryTest, ASecondPathFreesTheFirstModuleFirst)
{
    LoadProcessorLibrary(mLibrary, FAKEENGINEPREONLY_PATH);
    ASSERT_TRUE(IsModuleLoaded(FAKEENGINEPREONLY_PATH));

    Norvane::testing::TempFolder folder;
    LoadProcessorLibrary(mLibrary, folder / "absent.so");
    EXPECT_FALSE(mLibrary.IsLoaded());
    EXPECT_FALSE(IsModuleLoaded(FAKEENGINEPREONLY_PATH));

    ProcessorFactoryPair pair = LoadProcessorLibrary(mLibrary, FAKEENGINEMAIN_PATH);
    EXPECT_NE(pair.mProcessorFactory, nullptr);
}

} // namespace
} // namespace Norvane::WrapperLib
