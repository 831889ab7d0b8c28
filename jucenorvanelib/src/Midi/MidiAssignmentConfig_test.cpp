// One MIDI assignment configuration: slot index, exclusivity, removal of kept and locked slots,
// ranges, merge of editable slots and the reverse index that every edit keeps.
#include "jucenorvanelib/src/Midi/MidiAssignmentConfig.h"

#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace Norvane::JuceNorvaneLib {
namespace {

constexpr int32_t kP = 100;
constexpr int32_t kQ = 200;

// The reverse index holds exactly the entries whose param id is not -1.
void ExpectIndexMatchesEntries(const MidiAssignmentConfig& config)
{
    std::vector<std::pair<int32_t, MidiControllerRef>> expected;
    for (const auto& [index, entry] : config.mCCAssignments)
        if (entry.mParamId != -1)
            expected.push_back({entry.mParamId, {index % 130, index / 130, MidiControllerRef::kController}});
    for (int map = 0; map < 2; ++map)
        for (const auto& [key, entry] : config.mRPNAssignments[map])
            if (entry.mParamId != -1)
                expected.push_back({entry.mParamId,
                                    {key % 16384, key / 16384, map == 1 ? MidiControllerRef::kNRPN : MidiControllerRef::kRPN}});
    std::vector<std::pair<int32_t, MidiControllerRef>> indexed;
    for (const auto& [paramId, refs] : config.mParamIndex)
    {
        EXPECT_FALSE(refs.empty());
        for (const MidiControllerRef& ref : refs)
            indexed.push_back({paramId, ref});
    }
    auto less = [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.mKind, a.second.mChannel, a.second.mNumber) <
               std::tie(b.first, b.second.mKind, b.second.mChannel, b.second.mNumber);
    };
    std::sort(expected.begin(), expected.end(), less);
    std::sort(indexed.begin(), indexed.end(), less);
    EXPECT_EQ(indexed, expected);
}

TEST(MidiAssignmentConfigTest, SlotIndexIsControllerPlusChannelTimes130)
{
    EXPECT_EQ(MidiAssignmentConfig::MidiAssignmentIndex(0, 0), 0);
    EXPECT_EQ(MidiAssignmentConfig::MidiAssignmentIndex(7, 1), 137);
    EXPECT_EQ(MidiAssignmentConfig::MidiAssignmentIndex(129, 15), 2079);
    // Without a configured logger the check neither logs nor throws.
    EXPECT_EQ(MidiAssignmentConfig::MidiAssignmentIndex(130, 0), 130);
}

TEST(MidiAssignmentConfigTest, AnOutOfRangeControllerFailsTheAssertion)
{
    testing::LogCapture log;
    try
    {
        MidiAssignmentConfig::MidiAssignmentIndex(130, 0);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_STREQ(error.what(), "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel");
    }
    EXPECT_TRUE(log.Contains("assert fail  => inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel\nat file : "));
    EXPECT_TRUE(log.Contains("\nout of range CC"));
    EXPECT_THROW(MidiAssignmentConfig::MidiAssignmentIndex(0, 16), std::logic_error);
    EXPECT_TRUE(log.Contains("out of range channel"));
}

struct ExclusivityRow
{
    const char* name;
    std::function<void(MidiAssignmentConfig&)> setUp; // after P on CC 10 ch 0
    std::function<void(MidiAssignmentConfig&)> edit;
    std::function<void(const MidiAssignmentConfig&)> check;
};

TEST(MidiAssignmentConfigTest, ExclusivityRemovalAndLockedSlots)
{
    const std::vector<ExclusivityRow> rows = {
        {"an exclusive slot of the parameter is removed", [](auto&) {},
         [](auto& c) { c.SetCCAssignment(74, 0, kP, false, false); },
         [](const auto& c) {
             EXPECT_FALSE(c.HasCCAssignment(10, 0));
             EXPECT_EQ(c.GetCCParamId(74, 0), kP);
             EXPECT_EQ(c.GetParamAssignments(kP), (std::vector<MidiControllerRef>{{74, 0, 0}}));
         }},
        {"a non-exclusive slot stays", [](auto& c) { c.SetCCNonExclusive(10, 0, true); },
         [](auto& c) { c.SetCCAssignment(74, 0, kP, false, false); },
         [](const auto& c) {
             EXPECT_EQ(c.GetCCParamId(10, 0), kP);
             EXPECT_EQ(c.GetParamAssignments(kP), (std::vector<MidiControllerRef>{{10, 0, 0}, {74, 0, 0}}));
         }},
        {"a slot kept non-exclusive with -1 keeps the parameter's other slots",
         [](auto& c) {
             c.SetCCAssignment(74, 0, kQ, false, false);
             c.SetCCNonExclusive(74, 0, true);
             c.RemoveCCAssignment(74, 0);
         },
         [](auto& c) {
             EXPECT_EQ(c.GetCCParamId(74, 0), -1);
             c.SetCCAssignment(74, 0, kP, false, false);
         },
         [](const auto& c) {
             EXPECT_EQ(c.GetCCParamId(10, 0), kP);
             EXPECT_EQ(c.GetCCParamId(74, 0), kP);
             EXPECT_TRUE(c.IsCCNonExclusive(74, 0));
         }},
        {"removing an editable slot keeps its flags with -1",
         [](auto& c) {
             EXPECT_TRUE(c.SetCCEditable(10, 0, true));
             c.SetCCTakeoverMode(10, 0, kTakeoverScale);
         },
         [](auto& c) { c.RemoveCCAssignment(10, 0); },
         [](const auto& c) {
             EXPECT_EQ(c.GetCCAssignmentInfo(10, 0),
                       (MidiCCAssignmentInfo{-1, true, 0.0f, 1.0f, kTakeoverScale, false, false, false}));
             EXPECT_TRUE(c.IsCCEditable(10, 0));
         }},
        {"removing a locked slot does nothing", [](auto& c) { c.SetCCAssignment(10, 0, kP, true, false); },
         [](auto& c) { c.RemoveCCAssignment(10, 0); },
         [](const auto& c) {
             EXPECT_EQ(c.GetCCParamId(10, 0), kP);
             EXPECT_TRUE(c.GetCCAssignmentInfo(10, 0).mIgnore);
         }},
        {"another parameter overwrites a locked slot", [](auto& c) { c.SetCCAssignment(10, 0, kP, true, true); },
         [](auto& c) { c.SetCCAssignment(10, 0, kQ, false, false); },
         [](const auto& c) {
             EXPECT_EQ(c.GetCCParamId(10, 0), kQ);
             EXPECT_FALSE(c.GetCCAssignmentInfo(10, 0).mIgnore);
             EXPECT_TRUE(c.GetParamAssignments(kP).empty());
             EXPECT_EQ(c.GetParamAssignments(kQ), (std::vector<MidiControllerRef>{{10, 0, 0}}));
         }},
        {"RPN 7 and NRPN 7 of one channel are two entries", [](auto&) {},
         [](auto& c) {
             c.SetRPNAssignment(7, 2, kQ, false);
             c.SetRPNNonExclusive(7, 2, true, false);
             c.SetRPNAssignment(7, 2, kQ, true);
         },
         [](const auto& c) {
             EXPECT_EQ(c.GetRPNParamId(7, 2), std::make_pair(true, kQ));
             EXPECT_EQ(c.GetNRPNParamId(7, 2), std::make_pair(true, kQ));
             EXPECT_EQ(c.GetRPNParamId(7, 3), std::make_pair(false, -1));
             EXPECT_EQ(c.GetParamAssignments(kQ).size(), 2u);
         }},
        {"an exclusive RPN of the parameter is removed by a controller assignment",
         [](auto& c) { c.SetRPNAssignment(300, 1, kP, true); },
         [](auto& c) { c.SetCCAssignment(74, 0, kP, false, false); },
         [](const auto& c) {
             EXPECT_EQ(c.GetNRPNParamId(300, 1), std::make_pair(false, -1));
             EXPECT_FALSE(c.HasCCAssignment(10, 0));
         }},
    };
    for (const ExclusivityRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MidiAssignmentConfig config;
        config.SetCCAssignment(10, 0, kP, false, false);
        row.setUp(config);
        ExpectIndexMatchesEntries(config);
        row.edit(config);
        row.check(config);
        ExpectIndexMatchesEntries(config);
    }
}

TEST(MidiAssignmentConfigTest, RangesRoundHalfAwayFromZeroAndAssigningResetsThem)
{
    MidiAssignmentConfig config;
    config.SetCCRange(1, 0, 0.25f, 0.75f); // no entry: nothing
    EXPECT_FALSE(config.HasCCAssignment(1, 0));
    EXPECT_EQ(config.GetCCMax(1, 0), 1.0f);

    config.SetCCAssignment(1, 0, kP, false, false);
    config.SetCCRange(1, 0, 0.25f, 0.75f);
    EXPECT_EQ(config.mCCAssignments.at(1).mMin, 32); // 31.75
    EXPECT_EQ(config.mCCAssignments.at(1).mMax, 95); // 95.25
    EXPECT_FLOAT_EQ(config.GetCCMin(1, 0), 32.0f / 127.0f);
    config.SetCCRange(1, 0, 0.5f, 1.5f);
    EXPECT_EQ(config.mCCAssignments.at(1).mMin, 64); // 63.5 away from zero
    EXPECT_EQ(config.mCCAssignments.at(1).mMax, 127);
    config.SetCCRelative(1, 0, true);
    config.SetCCAssignment(1, 0, kQ, false, false);
    EXPECT_EQ(config.GetCCAssignmentInfo(1, 0), (MidiCCAssignmentInfo{kQ, true, 0.0f, 1.0f, 0, false, false, false}));

    config.SetRPNAssignment(5, 0, kP, false);
    EXPECT_EQ(config.GetRPNRange(5, 0, false), std::make_pair(0.0f, 1.0f));
    config.SetRPNRange(5, 0, 0.25f, 0.5f, false);
    EXPECT_EQ(config.mRPNAssignments[0].at(5).mMin, 4096); // 4095.75
    EXPECT_EQ(config.mRPNAssignments[0].at(5).mMax, 8192); // 8191.5
    EXPECT_EQ(config.GetRPNRange(5, 0, true), std::make_pair(0.0f, 1.0f));
    EXPECT_EQ(config.GetCCAssignmentInfo(2, 0), MidiCCAssignmentInfo{});
}

TEST(MidiAssignmentConfigTest, MergeEditableChangesOnlyEditableSlotsAndKeepsTheirFlags)
{
    MidiAssignmentConfig stored;
    stored.SetCCAssignment(20, 3, kP, false, false);
    stored.SetCCEditable(20, 3, true);
    stored.SetCCNonExclusive(20, 3, true);
    stored.SetCCTakeoverMode(20, 3, kTakeoverHook);
    stored.SetCCAssignment(21, 3, kP, false, false); // non-exclusive CC 20 stays
    stored.SetRPNAssignment(9, 0, 300, false);
    stored.SetRPNEditable(9, 0, true, false);
    stored.SetRPNAssignment(10, 0, 301, false);
    stored.SetRPNEditable(10, 0, true, false); // editable but absent from the user file: stays

    MidiAssignmentConfig user;
    user.SetCCAssignment(20, 3, kQ, true, false);
    user.SetCCRange(20, 3, 0.25f, 0.75f);
    user.SetCCRelative(20, 3, true);
    user.SetCCAssignment(21, 3, 400, false, false); // not editable in the stored one
    user.SetRPNAssignment(9, 0, 302, false);
    user.SetRPNRange(9, 0, 0.0f, 0.5f, false);

    stored.MergeEditable(user);
    const MidiCCAssignment& slot = stored.mCCAssignments.at(20 + 3 * 130);
    EXPECT_EQ(slot.mParamId, kQ);
    EXPECT_EQ(slot.mMin, 32);
    EXPECT_EQ(slot.mMax, 95);
    EXPECT_TRUE(slot.mRelative);
    EXPECT_TRUE(slot.mIgnore);
    EXPECT_TRUE(slot.mEditable);
    EXPECT_TRUE(slot.mNonExclusive);
    EXPECT_EQ(slot.mTakeoverMode, kTakeoverHook);
    EXPECT_EQ(stored.GetCCParamId(21, 3), kP);
    EXPECT_EQ(stored.GetRPNParamId(9, 0), std::make_pair(true, 302));
    EXPECT_EQ(stored.mRPNAssignments[0].at(9).mMax, 8192);
    EXPECT_EQ(stored.GetRPNParamId(10, 0), std::make_pair(true, 301));
    EXPECT_EQ(stored.GetParamAssignments(kP), (std::vector<MidiControllerRef>{{21, 3, 0}}));
    EXPECT_EQ(stored.GetParamAssignments(kQ), (std::vector<MidiControllerRef>{{20, 3, 0}}));
    ExpectIndexMatchesEntries(stored);

    // A slot that the user file lacks is emptied: param -1, full range, flags kept.
    stored.MergeEditable(MidiAssignmentConfig{});
    EXPECT_EQ(stored.GetCCAssignmentInfo(20, 3), (MidiCCAssignmentInfo{-1, true, 0.0f, 1.0f, kTakeoverHook, false, false, false}));
    ExpectIndexMatchesEntries(stored);
}

TEST(MidiAssignmentConfigTest, NamesAreCutTo127Characters)
{
    MidiAssignmentConfig config;
    config.SetName(std::string(130, 'a'));
    EXPECT_EQ(config.mName, std::string(127, 'a'));
}

} // namespace
} // namespace Norvane::JuceNorvaneLib
