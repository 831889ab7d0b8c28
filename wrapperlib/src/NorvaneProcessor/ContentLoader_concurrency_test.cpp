// Several plug-in instances initialising at once read one content file once: the others wait for
// the first read and share its result.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/FrameOnlyContentLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;

TEST(ContentLoaderConcurrency, OnePathIsReadOnceWhateverTheNumberOfLoaders)
{
    Norvane::testing::LogCapture log{"description"};
    Norvane::testing::TempFolder folder;
    std::string body = "<rootnode version=\"1.0.0\"><constants>";
    for (int index = 0; index < 200; ++index)
        body += "<double name=\"C" + std::to_string(index) + "\" value=\"" + std::to_string(index) + "*2\"/>";
    body += "</constants></rootnode>";
    const std::string path = folder.Write("shared.xml", body);

    constexpr int kThreads = 6;
    std::vector<std::unique_ptr<Norvane::WrapperLib::testing::FrameOnlyContentLoader>> loaders;
    for (int index = 0; index < kThreads; ++index)
        loaders.push_back(std::make_unique<Norvane::WrapperLib::testing::FrameOnlyContentLoader>(
            9500, false, std::vector<std::string>{}));
    std::vector<int> results(kThreads, 0);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
        threads.emplace_back([&, index] {
            while (!go.load())
                std::this_thread::yield();
            results[index] = loaders[index]->Load(path, "TestHost");
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    int readers = 0;
    for (int index = 0; index < kThreads; ++index)
    {
        EXPECT_EQ(results[index], 1);
        readers += loaders[index]->GetContext().mNumericConstants.size() == 200 ? 1 : 0;
    }
    EXPECT_EQ(readers, 1);
    size_t parsingLines = 0;
    for (const std::string& line : log.Lines())
        parsingLines += line.find("Parsing processor contents file") != std::string::npos ? 1 : 0;
    EXPECT_EQ(parsingLines, 1u);
}
