#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributeTable.h"
#include "jucenorvanelib/src/DeclarativeUI/Attributes/AttributesHolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

std::atomic<int> gSlowTableBuilds{0};

// Its table takes long enough to build that a second thread arrives while the first builds it.
class SlowHolder : public AttributesHolder
{
public:
    int mValue = 0;

    const AttributeTable& GetAttributeSchema() const override
    {
        static const AttributeTable table = [] {
            gSlowTableBuilds.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return std::move(AttributeTable("slowholder").AddMember("value", &SlowHolder::mValue, 0));
        }();
        return table;
    }
};

TEST(AttributesHolderConcurrencyTest, TwoThreadsAskingAtOnceGetOneTableBuiltOnce)
{
    const SlowHolder first;
    const SlowHolder second;
    std::latch start(2);
    const AttributeTable* seenByFirst = nullptr;
    const AttributeTable* seenBySecond = nullptr;

    std::thread one([&] {
        start.arrive_and_wait();
        seenByFirst = &first.GetAttributeSchema();
    });
    std::thread two([&] {
        start.arrive_and_wait();
        seenBySecond = &second.GetAttributeSchema();
    });
    one.join();
    two.join();

    ASSERT_NE(seenByFirst, nullptr);
    EXPECT_EQ(seenByFirst, seenBySecond);
    EXPECT_EQ(gSlowTableBuilds.load(), 1);
    EXPECT_EQ(seenByFirst->GetAttributeDefinition("value").type, AttributeType::Int);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
