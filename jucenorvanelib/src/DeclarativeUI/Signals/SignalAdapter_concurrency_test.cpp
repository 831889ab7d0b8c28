// An adapter's call only reads its own members, so several threads may emit through it at once.
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalConnector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

TEST(SignalAdapterConcurrency, SeveralThreadsEmitThroughOneAdapter)
{
    struct Object : Signals, Slots
    {
        boost::signals2::signal<void(const std::string&, int, int)> changed;
        std::atomic<long> total{0};
        std::atomic<int> wrongText{0};
        Object()
        {
            RegisterSignal("changed", &changed);
            RegisterSlot<void(const std::string&, int)>("apply", [this](const std::string& text, int value) {
                if (text != "a constant shared by every emitting thread")
                    wrongText.fetch_add(1);
                total.fetch_add(value);
            });
        }
    } object;
    SignalConnector connector(&object, &object);
    ASSERT_TRUE(connector.Connect("changed", "apply('a constant shared by every emitting thread', $3)"));

    constexpr int kThreads = 4;
    constexpr int kEmissions = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&object] {
            const std::string text = "ignored";
            for (int n = 0; n < kEmissions; ++n)
                object.changed(text, 0, 1);
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(object.total.load(), kThreads * kEmissions);
    EXPECT_EQ(object.wrongText.load(), 0);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
