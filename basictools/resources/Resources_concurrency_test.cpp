// MultiThreadLoader: one read per file and process, whichever thread asks first (label
// "concurrency": also run under ThreadSanitizer).
#include "basictools/resources/Resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using Norvane::MultiThreadLoader;

namespace {
struct CountingLoader : MultiThreadLoader
{
    explicit CountingLoader(int result) : mResult(result) {}
    int ReadContent(void*) override
    {
        ++sReads;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (mResult < 0)
            throw std::runtime_error("broken");
        return mResult;
    }
    int mResult;
    inline static std::atomic<int> sReads{0};
};
} // namespace

TEST(MultiThreadLoader, LoadsAFileOncePerProcess)
{
    CountingLoader::sReads = 0;
    CountingLoader first(MultiThreadLoader::Loaded);
    CountingLoader second(MultiThreadLoader::Loaded);
    int statusA = -1, statusB = -1;
    std::thread a([&] { statusA = first.Load("content-a.xml", nullptr); });
    std::thread b([&] { statusB = second.Load("content-a.xml", nullptr); });
    a.join();
    b.join();
    EXPECT_EQ(CountingLoader::sReads, 1);
    EXPECT_EQ(statusA, MultiThreadLoader::Loaded);
    EXPECT_EQ(statusB, MultiThreadLoader::Loaded);
}

TEST(MultiThreadLoader, FailureIsFinalAndNotLoadedRetries)
{
    CountingLoader::sReads = 0;
    CountingLoader throwing(-1);
    EXPECT_EQ(throwing.Load("broken.xml", nullptr), MultiThreadLoader::Failed);
    CountingLoader fine(MultiThreadLoader::Loaded);
    EXPECT_EQ(fine.Load("broken.xml", nullptr), MultiThreadLoader::Failed);
    EXPECT_EQ(CountingLoader::sReads, 1);

    CountingLoader notYet(MultiThreadLoader::NotLoaded);
    EXPECT_EQ(notYet.Load("later.xml", nullptr), MultiThreadLoader::NotLoaded);
    EXPECT_EQ(fine.Load("later.xml", nullptr), MultiThreadLoader::Loaded);
    EXPECT_EQ(CountingLoader::sReads, 3);
}
