#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/AllocationCounter.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/ConnectionKey.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/Signals.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/SignalsTestSupport.h"
#include "jucenorvanelib/src/DeclarativeUI/Signals/Slots.h"

#include <gtest/gtest.h>

#include <set>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
namespace {

using testing::LoggedLine;
using testing::SignalLog;

// Creates "lazy" on request; answers true for "liar" without registering anything.
class HookedObject : public Signals, public Slots
{
public:
    int signalHookCalls = 0;
    int slotHookCalls = 0;
    boost::signals2::signal<void(int)> lazySignal;

protected:
    bool RegisterSignalImpl(const std::string& name) override
    {
        ++signalHookCalls;
        if (name == "lazy")
        {
            RegisterSignal<void(int)>(name, &lazySignal);
            return true;
        }
        return name == "liar" || Signals::RegisterSignalImpl(name);
    }
    bool RegisterSlotImpl(const std::string& name) override
    {
        ++slotHookCalls;
        if (name == "lazy")
        {
            RegisterSlot<void(double)>(name, [](double) {});
            return true;
        }
        return name == "liar" || Slots::RegisterSlotImpl(name);
    }
};

TEST(SignalRegistries, SecondRegistrationWarnsPlainlyAndKeepsTheFirst)
{
    SignalLog log;
    Signals signals;
    boost::signals2::signal<void(int)> first;
    boost::signals2::signal<void(int)> second;
    signals.RegisterSignal<void(int)>("n", &first);
    signals.RegisterSignal<void(int)>("n", &second);

    Slots slots;
    slots.RegisterSlot<void(int)>("n", [](int) {});
    slots.RegisterSlot<void(double)>("n", [](double) {});

    const std::vector<LoggedLine> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].category, "internal");
    EXPECT_EQ(lines[0].level, "warning");
    EXPECT_EQ(lines[0].message, "[RegisterSignal] signal is registered for the second time : n");
    EXPECT_EQ(lines[1].message, "[RegisterSlot] slot is registered for the second time : n");

    RegistryEntry entry;
    ASSERT_TRUE(signals.GetSignal("n", entry));
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value), &first);
    EXPECT_EQ(slots.GetSlotType("n"), e_void_int);
}

TEST(SignalRegistries, NamesAreExactKeysAndTheTwoRegistriesAreIndependent)
{
    SignalLog log;
    HookedObject object;
    boost::signals2::signal<void(int)> lower;
    boost::signals2::signal<void(double)> upper;
    boost::signals2::signal<void()> empty;
    object.RegisterSignal<void(int)>("value", &lower);
    object.RegisterSignal<void(double)>("Value", &upper);
    object.RegisterSignal<void()>("", &empty);
    object.RegisterSlot<void(const std::string&)>("value", [](const std::string&) {});

    EXPECT_EQ(object.GetSignalType("value"), e_void_int);
    EXPECT_EQ(object.GetSignalType("Value"), e_void_double);
    EXPECT_EQ(object.GetSignalType(""), e_void_void);
    EXPECT_EQ(object.GetSlotType("value"), e_void_string);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(object.signalHookCalls, 0);
}

TEST(SignalRegistries, MissingNameWarnsOnceAndLeavesTheOutputAlone)
{
    SignalLog log;
    Slots slots;
    RegistryEntry out{"kept", e_void_double, 3};
    EXPECT_FALSE(slots.GetSlot("nope", out));
    EXPECT_EQ(out.name, "kept");
    EXPECT_EQ(out.type, e_void_double);
    EXPECT_EQ(boost::any_cast<int>(out.value), 3);

    const std::vector<LoggedLine> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].category, "internal");
    EXPECT_EQ(lines[0].level, "warning");
    EXPECT_TRUE(lines[0].IsLocated());
    EXPECT_EQ(lines[0].Text(), "this slot has not been created: nope");
}

TEST(SignalRegistries, HookThatRegistersIsAskedOnlyOnce)
{
    SignalLog log;
    HookedObject object;
    RegistryEntry entry;
    ASSERT_TRUE(object.GetSignal("lazy", entry));
    EXPECT_EQ(entry.name, "lazy");
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value), &object.lazySignal);
    ASSERT_TRUE(object.GetSignal("lazy", entry));
    EXPECT_EQ(object.signalHookCalls, 1);

    ASSERT_TRUE(object.GetSlot("lazy", entry));
    EXPECT_EQ(entry.type, e_void_double);
    EXPECT_EQ(object.GetSlotType("lazy"), e_void_double);
    EXPECT_EQ(object.slotHookCalls, 1);
    EXPECT_TRUE(log.Take().empty());
}

TEST(SignalRegistries, HookThatClaimsWithoutRegisteringIsAnErrorAndAskedAgain)
{
    SignalLog log;
    HookedObject object;
    RegistryEntry entry;
    EXPECT_FALSE(object.GetSlot("liar", entry));
    EXPECT_FALSE(object.GetSlot("liar", entry));
    EXPECT_FALSE(object.GetSignal("liar", entry));
    EXPECT_EQ(object.slotHookCalls, 2);
    EXPECT_EQ(object.signalHookCalls, 1);
    EXPECT_TRUE(object.SlotEntries().empty());

    const std::vector<LoggedLine> lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].category, "internal");
    EXPECT_EQ(lines[0].level, "error");
    EXPECT_TRUE(lines[0].IsLocated());
    EXPECT_EQ(lines[0].Text(), "SHOULD NEVER HAPPEN - this slot is not registered: liar");
    EXPECT_EQ(lines[2].Text(), "SHOULD NEVER HAPPEN - this signal is not registered: liar");
}

TEST(SignalRegistries, TypeQueryOfAnUnknownNameWarnsThenThrows)
{
    SignalLog log;
    HookedObject object;
    try
    {
        object.GetSlotType("nope");
        FAIL() << "no exception";
    }
    catch (const Norvane::CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("this slot is not registered: nope(", 0), 0u) << e.what();
    }
    EXPECT_THROW(object.GetSignalType("nope"), Norvane::CException);

    const std::vector<LoggedLine> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text(), "this slot has not been created: nope");
    EXPECT_EQ(lines[1].Text(), "this signal has not been created: nope");
}

TEST(SignalRegistries, NullSignalAndEmptySlotAreRegisteredWithoutComplaint)
{
    SignalLog log;
    HookedObject object;
    object.RegisterSignal<void(int)>("null", nullptr);
    object.RegisterSlot<void(int)>("empty", std::function<void(int)>());
    RegistryEntry entry;
    ASSERT_TRUE(object.GetSignal("null", entry));
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value), nullptr);
    ASSERT_TRUE(object.GetSlot("empty", entry));
    EXPECT_FALSE(boost::any_cast<std::function<void(int)>>(entry.value));
    EXPECT_TRUE(log.Take().empty());
}

TEST(SignalRegistries, LookupHitAllocatesOnlyTheEntryCopy)
{
    Signals signals;
    Slots slots;
    boost::signals2::signal<void(int)> signal;
    // Names longer than the short-string buffer, so that copying them allocates.
    const std::string signalName = "a signal name longer than sixteen characters";
    const std::string slotName = "a slot name longer than sixteen characters";
    signals.RegisterSignal<void(int)>(signalName, &signal);
    const std::array<double, 8> captured{};
    slots.RegisterSlot<void(int)>(slotName, [captured](int) { (void)captured; });

    auto allocationsOf = [](auto&& action) {
        Norvane::testing::AllocationCounter counter;
        action();
        return counter.Count();
    };
    const int signalCopy = allocationsOf([&] { RegistryEntry copy(signals.SignalEntries().find(signalName)->second); });
    const int slotCopy = allocationsOf([&] { RegistryEntry copy(slots.SlotEntries().find(slotName)->second); });
    ASSERT_GT(signalCopy, 0);
    ASSERT_GT(slotCopy, signalCopy); // the function's captures live on the heap too

    EXPECT_EQ(allocationsOf([&] {
                  RegistryEntry out;
                  signals.GetSignal(signalName, out);
              }),
              signalCopy);
    EXPECT_EQ(allocationsOf([&] {
                  RegistryEntry out;
                  slots.GetSlot(slotName, out);
              }),
              slotCopy);
}

TEST(SignalRegistries, NameHashIsFnv1a64)
{
    const RegistryNameHash hash;
    EXPECT_EQ(hash(""), 14695981039346656037ull);
    EXPECT_EQ(hash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(hash(std::string("foobar")), 0x85944171f73967e8ull);
}

TEST(SignalRegistries, ConnectionKeysOrderBySourceSignalDestinationThenSlot)
{
    std::array<Signals, 2> sources;
    std::array<Slots, 2> destinations;
    Signals* low = std::less<Signals*>()(&sources[0], &sources[1]) ? &sources[0] : &sources[1];
    Signals* high = low == &sources[0] ? &sources[1] : &sources[0];
    Slots* lowSlots = std::less<Slots*>()(&destinations[0], &destinations[1]) ? &destinations[0] : &destinations[1];
    Slots* highSlots = lowSlots == &destinations[0] ? &destinations[1] : &destinations[0];

    const std::vector<ConnectionKey> ordered = {
        {low, "a", lowSlots, "z"},  {low, "a", highSlots, "a"}, {low, "b", lowSlots, "a"},
        {high, "a", lowSlots, "A"}, {high, "a", lowSlots, "B"}, {high, "a", lowSlots, "a"},
    };
    const std::set<ConnectionKey> keys(ordered.rbegin(), ordered.rend());
    EXPECT_TRUE(std::equal(keys.begin(), keys.end(), ordered.begin(), ordered.end()));
}

} // namespace
} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
