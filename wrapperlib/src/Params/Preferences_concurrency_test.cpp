#include "wrapperlib/src/Params/Preferences.h"

#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Norvane::WrapperLib;

namespace {

// Two plug-in instances store the same slot file at once: the file always ends up whole, written
// by one of them, and no temporary file is left.
TEST(PreferencesConcurrency, TwoSimultaneousSavesLeaveOneCompleteFile)
{
    Norvane::testing::TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "tmp");
    const std::string base = (folder.Path() / "resources").string();

    std::vector<Preferences> writers(2);
    for (size_t w = 0; w < writers.size(); ++w)
    {
        writers[w].SetFilePath(base);
        for (int i = 0; i < 2000; ++i)
            writers[w].SetFloatPreference(std::string("p").append(std::to_string(i)), static_cast<float>(w));
    }
    for (int round = 0; round < 10; ++round)
    {
        std::vector<std::thread> threads;
        for (Preferences& writer : writers)
            threads.emplace_back([&writer] { EXPECT_TRUE(writer.Save()); });
        for (std::thread& thread : threads)
            thread.join();

        Preferences reader;
        reader.SetFilePath(base);
        ASSERT_TRUE(reader.Load());
        ASSERT_EQ(reader.GetParamValues().size(), 2000u);
        const float first = reader.GetParamValues()[0].mValue;
        for (const Preferences::FloatEntry& entry : reader.GetParamValues())
            ASSERT_EQ(entry.mValue, first);
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path() / "tmp"))
        ++files;
    EXPECT_EQ(files, 1u);
}

} // namespace
