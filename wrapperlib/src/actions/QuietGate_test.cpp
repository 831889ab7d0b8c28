#include "wrapperlib/src/actions/QuietGate.h"

#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/UndoSystem.h"
#include "wrapperlib/src/testsupport/FakeParamActionHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

TEST(QuietGate, SystemChangesCloseTheGate)
{
    struct Case
    {
        std::string name;
        std::function<void(FakeParamActionHost&)> setUp;
        uint32_t origin;
        bool closed;
    };
    const Case cases[] = {
        {"user change, all clear", [](FakeParamActionHost&) {}, kOriginBookkeeping, false},
        {"MIDI controller, all clear", [](FakeParamActionHost&) {}, kOriginMidiController, false},
        {"private origin, all clear", [](FakeParamActionHost&) {}, kFirstPrivateOrigin, false},
        {"preset loading", [](FakeParamActionHost& h) { h.mPresetLoading = true; }, kOriginBookkeeping, true},
        {"state restoring", [](FakeParamActionHost& h) { h.mRestoringState = true; }, kOriginBookkeeping, true},
        {"origin 1", [](FakeParamActionHost&) {}, kOriginPluginQuiet, true},
        {"origin 4", [](FakeParamActionHost&) {}, kOriginPresetLock, true},
        {"slot 0 busy", [](FakeParamActionHost& h) { h.mSlotBusy[0] = true; }, kOriginMidiController, true},
        {"slot 1 busy", [](FakeParamActionHost& h) { h.mSlotBusy[1] = true; }, kOriginBookkeeping, true},
        {"slot 2 busy", [](FakeParamActionHost& h) { h.mSlotBusy[2] = true; }, kOriginBookkeeping, true},
    };
    for (const Case& c : cases)
    {
        TestParamManager manager;
        FakeParamActionHost host(manager);
        c.setUp(host);
        EXPECT_EQ(IsQuietGateClosed(host, c.origin, kSystemChanges), c.closed) << c.name;
        // An action that tests only the undo condition ignores all of these.
        EXPECT_FALSE(IsQuietGateClosed(host, c.origin, kUndoBusy)) << c.name;
    }
}

TEST(QuietGate, UndoConditionFollowsTheUndoSystemsBusyState)
{
    TestParamManager manager;
    FakeParamActionHost host(manager);
    EXPECT_FALSE(IsQuietGateClosed(host, kOriginBookkeeping, kUndoBusy)); // no undo system

    int64_t now = 10'000'000'000;
    UndoSystem undo([&] { return now; }, [](std::function<void()>) { return false; });
    host.mUndoSystem = &undo;

    bool closedDuringUndo = false;
    bool systemGateDuringUndo = true;
    undo.AddLambdaChange([] { return true; },
                         [&] {
                             closedDuringUndo = IsQuietGateClosed(host, kOriginBookkeeping, kUndoBusy);
                             systemGateDuringUndo = IsQuietGateClosed(host, kOriginBookkeeping, kSystemChanges);
                             return true;
                         },
                         "Change");
    ASSERT_TRUE(undo.CanUndo());
    EXPECT_FALSE(IsQuietGateClosed(host, kOriginBookkeeping, kUndoBusy));
    now += UndoSystem::kMergeWindowNs * 2;
    undo.Undo();
    EXPECT_TRUE(closedDuringUndo);
    EXPECT_FALSE(systemGateDuringUndo);
    EXPECT_FALSE(IsQuietGateClosed(host, kOriginBookkeeping, kUndoBusy | kSystemChanges));
}
