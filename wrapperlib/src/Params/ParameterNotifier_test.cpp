#include "wrapperlib/src/Params/ParameterNotifier.h"

#include "basictools/testsupport/AllocationCounter.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/Params/IParamListener.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Norvane::WrapperLib;

namespace {

class Listener : public IParamListener
{
public:
    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override
    {
        mCalls.push_back({paramId, value.GetFloat(), origin});
        if (mOnNotify)
            mOnNotify();
    }

    struct Call
    {
        uint32_t mParamId;
        float mValue;
        uint32_t mOrigin;
    };
    std::vector<Call> mCalls;
    std::function<void()> mOnNotify;
};

const uint32_t kSlot0 = MakeVstParamId(0, 4);
const uint32_t kSlot1 = MakeVstParamId(1, 4);
const uint32_t kInternal2 = MakeInternalParamId(2, 9);

} // namespace

TEST(ParameterNotifier, NotifyReachesTheListenersOfTheId)
{
    ParameterNotifier notifier;
    Listener a;
    Listener b;
    notifier.AddListener(kSlot0, &a, false);
    notifier.AddListener(kSlot0, &b, false);
    notifier.AddListener(kInternal2, &b, false);

    notifier.Notify(kSlot0, ParamValue(0.5f), 11);
    notifier.Notify(kInternal2, ParamValue(0.25f), 2);
    notifier.Notify(kSlot1, ParamValue(1.0f), 2); // nobody listens

    ASSERT_EQ(a.mCalls.size(), 1u);
    EXPECT_EQ(a.mCalls[0].mParamId, kSlot0);
    EXPECT_EQ(a.mCalls[0].mValue, 0.5f);
    EXPECT_EQ(a.mCalls[0].mOrigin, 11u);
    ASSERT_EQ(b.mCalls.size(), 2u);
    EXPECT_EQ(b.mCalls[1].mParamId, kInternal2);
}

TEST(ParameterNotifier, AddingTwiceKeepsOneRegistration)
{
    ParameterNotifier notifier;
    Listener listener;
    notifier.AddListener(kSlot0, &listener, false);
    notifier.AddListener(kSlot0, &listener, false);
    notifier.AddListener(kSlot0, &listener, true); // already registered for the id: nothing
    notifier.AddListener(kSlot0, nullptr, false);
    EXPECT_EQ(notifier.GetListenerCount(kSlot0), 1u);
    EXPECT_EQ(notifier.GetListenerCount(kSlot0, true), 0u);
    EXPECT_EQ(listener.GetRegistrationCount(), 1u);
    notifier.Notify(kSlot0, ParamValue(0.5f), 2);
    EXPECT_EQ(listener.mCalls.size(), 1u);
}

TEST(ParameterNotifier, IdsOfOtherSlotsAreIgnored)
{
    ParameterNotifier notifier;
    Listener listener;
    const uint32_t slot3 = MakeVstParamId(3, 0);
    notifier.AddListener(slot3, &listener, false);
    EXPECT_EQ(listener.GetRegistrationCount(), 0u);
    notifier.Notify(slot3, ParamValue(0.5f), 2);
    notifier.Notify(kNoParamId, ParamValue(0.5f), 2);
    EXPECT_TRUE(listener.mCalls.empty());
}

TEST(ParameterNotifier, ADestroyedListenerLeavesEverySet)
{
    ParameterNotifier notifier;
    Listener survivor;
    {
        Listener listener;
        for (const uint32_t id : {kSlot0, kSlot1, kInternal2})
        {
            notifier.AddListener(id, &listener, false);
            notifier.AddListener(id, &survivor, false);
        }
        EXPECT_EQ(listener.GetRegistrationCount(), 3u);
    }
    for (const uint32_t id : {kSlot0, kSlot1, kInternal2})
    {
        EXPECT_EQ(notifier.GetListenerCount(id), 1u) << id;
        notifier.Notify(id, ParamValue(0.5f), 2);
    }
    EXPECT_EQ(survivor.mCalls.size(), 3u);
}

TEST(ParameterNotifier, RemovingAnUnknownRegistrationOnlyLogs)
{
    Norvane::testing::LogCapture log;
    ParameterNotifier notifier;
    Listener listener;
    notifier.RemoveListener(kSlot0, &listener);
    EXPECT_TRUE(log.Contains("Param 4:could not find listener to remove "));

    notifier.AddListener(kSlot0, &listener, false);
    notifier.RemoveListener(kSlot0, &listener);
    EXPECT_EQ(notifier.GetListenerCount(kSlot0), 0u);
    EXPECT_EQ(listener.GetRegisteredNotifier(kSlot0), nullptr);
    // Registering again works after a removal.
    notifier.AddListener(kSlot0, &listener, false);
    EXPECT_EQ(notifier.GetListenerCount(kSlot0), 1u);
}

TEST(ParameterNotifier, AListenerUnregisteredDuringARoundIsStillCalledInIt)
{
    ParameterNotifier notifier;
    Listener first;
    Listener second;
    notifier.AddListener(kSlot0, &first, false);
    notifier.AddListener(kSlot0, &second, false);
    // Whichever is called first unregisters the other (the order within a round is not fixed),
    // which is then called after its removal.
    bool removed = false;
    first.mOnNotify = [&] {
        if (!std::exchange(removed, true))
            notifier.RemoveListener(kSlot0, &second);
    };
    second.mOnNotify = [&] {
        if (!std::exchange(removed, true))
            notifier.RemoveListener(kSlot0, &first);
    };

    notifier.Notify(kSlot0, ParamValue(0.5f), 2);
    EXPECT_EQ(first.mCalls.size(), 1u);
    EXPECT_EQ(second.mCalls.size(), 1u);
    EXPECT_FALSE(notifier.IsNotifying());

    // The next round reaches only the one still registered.
    notifier.Notify(kSlot0, ParamValue(0.5f), 2);
    EXPECT_EQ(first.mCalls.size() + second.mCalls.size(), 3u);
    EXPECT_EQ(notifier.GetListenerCount(kSlot0), 1u);
}

TEST(ParameterNotifier, AListenerDestroyedDuringARoundIsNotCalled)
{
    ParameterNotifier notifier;
    auto victim = std::make_unique<Listener>();
    Listener killer;
    notifier.AddListener(kSlot0, victim.get(), false);
    notifier.AddListener(kSlot0, &killer, false);
    int victimCalls = 0;
    victim->mOnNotify = [&] { ++victimCalls; };
    killer.mOnNotify = [&] { victim.reset(); };

    notifier.Notify(kSlot0, ParamValue(0.5f), 2);
    // Called before the killer ran, or skipped after; never after its destruction.
    EXPECT_LE(victimCalls, 1);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(notifier.GetListenerCount(kSlot0), 1u);
}

TEST(ParameterNotifier, ListenersMayRegisterAndNotifyDuringARound)
{
    ParameterNotifier notifier;
    Listener outer;
    Listener inner;
    Listener late;
    notifier.AddListener(kSlot0, &outer, false);
    notifier.AddListener(kSlot1, &inner, false);
    // The outer listener writes another parameter (a nested round) and registers a newcomer.
    outer.mOnNotify = [&] {
        notifier.AddListener(kSlot0, &late, false);
        notifier.Notify(kSlot1, ParamValue(0.75f), 13);
        EXPECT_TRUE(notifier.IsNotifying());
    };
    notifier.Notify(kSlot0, ParamValue(0.5f), 2);
    EXPECT_EQ(inner.mCalls.size(), 1u);
    EXPECT_TRUE(late.mCalls.empty()); // not in the round's copy
    EXPECT_FALSE(notifier.IsNotifying());

    outer.mOnNotify = nullptr;
    notifier.Notify(kSlot0, ParamValue(0.5f), 2);
    EXPECT_EQ(late.mCalls.size(), 1u);
}

TEST(ParameterNotifier, StagingRegistrationsWaitForCommit)
{
    ParameterNotifier notifier;
    Listener listener;
    notifier.AddListener(kSlot1, &listener, true);
    EXPECT_EQ(notifier.GetListenerCount(kSlot1, true), 1u);
    notifier.Notify(kSlot1, ParamValue(0.5f), 2);
    EXPECT_TRUE(listener.mCalls.empty());

    notifier.CommitStaging(0); // another slot: nothing moves
    notifier.Notify(kSlot1, ParamValue(0.5f), 2);
    EXPECT_TRUE(listener.mCalls.empty());

    notifier.CommitStaging(1);
    EXPECT_EQ(notifier.GetListenerCount(kSlot1, true), 0u);
    notifier.Notify(kSlot1, ParamValue(0.5f), 2);
    EXPECT_EQ(listener.mCalls.size(), 1u);
}

TEST(ParameterNotifier, RemovingAStagingRegistration)
{
    ParameterNotifier notifier;
    Listener listener;
    notifier.AddListener(kSlot1, &listener, true);
    notifier.RemoveListener(kSlot1, &listener);
    EXPECT_EQ(notifier.GetListenerCount(kSlot1, true), 0u);
    EXPECT_EQ(listener.GetRegistrationCount(), 0u);
}

TEST(ParameterNotifier, ForgettingASlotKeepsTheListenersOtherSlots)
{
    ParameterNotifier notifier;
    auto listener = std::make_unique<Listener>();
    notifier.AddListener(kSlot0, listener.get(), false);
    notifier.AddListener(kSlot1, listener.get(), false);

    notifier.ForgetSlot(1, false);
    EXPECT_EQ(notifier.GetListenerCount(kSlot1), 0u);
    EXPECT_EQ(listener->GetRegisteredNotifier(kSlot1), nullptr);
    EXPECT_EQ(listener->GetRegisteredNotifier(kSlot0), &notifier);

    // Destroying it still removes it from slot 0: nothing is left pointing at it.
    listener.reset();
    EXPECT_EQ(notifier.GetListenerCount(kSlot0), 0u);
}

TEST(ParameterNotifier, CloseMakesEveryListenerForgetTheNotifier)
{
    Norvane::testing::LogCapture log;
    ParameterNotifier notifier;
    Listener active;
    Listener staged;
    notifier.AddListener(kSlot0, &active, false);
    notifier.AddListener(kInternal2, &active, false);
    notifier.AddListener(kSlot1, &staged, true);

    notifier.Close();
    EXPECT_TRUE(notifier.IsClosed());
    EXPECT_EQ(active.GetRegistrationCount(), 0u);
    EXPECT_EQ(staged.GetRegistrationCount(), 0u);
    EXPECT_EQ(notifier.GetListenerCount(kSlot0), 0u);
    notifier.Notify(kSlot0, ParamValue(0.5f), 2);
    EXPECT_TRUE(active.mCalls.empty());

    // Closed: removal does nothing, not even the warning.
    notifier.RemoveListener(kSlot0, &active);
    EXPECT_FALSE(log.Contains("could not find listener"));

    notifier.Reopen();
    notifier.AddListener(kSlot0, &active, false);
    notifier.Notify(kSlot0, ParamValue(0.5f), 2);
    EXPECT_EQ(active.mCalls.size(), 1u);
}

TEST(ParameterNotifier, ListenersMayOutliveTheNotifier)
{
    Listener listener;
    {
        ParameterNotifier notifier;
        notifier.AddListener(kSlot0, &listener, false);
    }
    // The destructor closed the notifier: the listener holds no pointer to it.
    EXPECT_EQ(listener.GetRegistrationCount(), 0u);
}

TEST(ParameterNotifier, NotifyingAfterTheFirstRoundAllocatesNothing)
{
    ParameterNotifier notifier;
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < 8; ++i)
    {
        listeners.push_back(std::make_unique<Listener>());
        listeners.back()->mCalls.reserve(4);
        notifier.AddListener(kSlot0, listeners.back().get(), false);
    }
    notifier.Notify(kSlot0, ParamValue(0.25f), 2); // sizes the round's buffer

    Norvane::testing::AllocationCounter counter;
    notifier.Notify(kSlot0, ParamValue(0.5f), 2);
    notifier.Notify(kSlot0, ParamValue(0.75f), 2);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(listeners[7]->mCalls.size(), 3u);
}
