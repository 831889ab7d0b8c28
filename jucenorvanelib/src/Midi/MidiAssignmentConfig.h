// MidiAssignmentConfig: one named table of MIDI-learn assignments. For every controller slot
// (controller number 0-129 of channels 0-15; 128 is channel aftertouch, 129 pitch bend) and every
// RPN and NRPN number (0-16383 of channels 0-15) it keeps the parameter driven, the part of the
// parameter's range that the controller covers and the flags that decide how the assignment
// behaves. A reverse index lists, per parameter, its slots and numbers in assignment order.
//
// A parameter keeps only one exclusive assignment: assigning it to a slot removes its other
// assignments unless they are marked non-exclusive. Slots marked editable or non-exclusive keep
// their entry (with param id -1) when removed; slots marked ignore are left alone by removal.
//
//     MidiAssignmentConfig config;
//     config.SetCCAssignment(74, 0, paramId, false, false);   // CC 74 on channel 1 drives paramId
//     MidiCCAssignmentInfo info = config.GetCCAssignmentInfo(74, 0);
//
// A value type: copying copies every table. Every slot operation takes the controller number first,
// then the channel; callers pass numbers in range (MidiAssignmentIndex checks them).
//
// Threading: not synchronised; the owner decides (the configuration manager edits on the message
// thread).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Norvane::JuceNorvaneLib {

// How a controller value takes over its parameter ("takeover" attribute of a configuration file).
enum TakeoverMode : int32_t
{
    kTakeoverNone = 0,
    kTakeoverHook = 1,
    kTakeoverScale = 2,
    kTakeoverLegacyRelative = 3,
    kTakeoverKnob = 4,
    kTakeoverGlobal = 5,
};

// The entry of one controller slot.
struct MidiCCAssignment
{
    int32_t mParamId = 0;     // -1: the entry only keeps its flags
    bool mRelative = false;
    uint8_t mMin = 0;         // round(min x 127)
    uint8_t mMax = 0;         // round(max x 127)
    int32_t mTakeoverMode = 0;
    bool mIgnore = false;     // locked: removal leaves it alone
    bool mEditable = false;
    bool mOnlyIfChanged = false;
    bool mNonExclusive = false;
};

// The entry of one RPN or NRPN number.
struct MidiRPNAssignment
{
    int32_t mParamId = 0;
    uint16_t mMin = 0;        // round(min x 16383)
    uint16_t mMax = 0;        // round(max x 16383)
    bool mEditable = false;
    bool mNonExclusive = false;
};

// An entry of the reverse index.
struct MidiControllerRef
{
    enum Kind : int32_t { kController = 0, kRPN = 1, kNRPN = 2 };
    int32_t mNumber = 0;      // controller number, or RPN / NRPN number
    int32_t mChannel = 0;
    int32_t mKind = kController;

    bool operator==(const MidiControllerRef&) const = default;
};

// What a lookup of one controller slot answers.
struct MidiCCAssignmentInfo
{
    int32_t mParamId = 0;
    bool mAssigned = false;
    float mMin = 0.0f;
    float mMax = 1.0f;
    int32_t mTakeoverMode = 0;
    bool mRelative = false;
    bool mIgnore = false;
    bool mOnlyIfChanged = false;

    bool operator==(const MidiCCAssignmentInfo&) const = default;
};

class MidiAssignmentConfig
{
public:
    static constexpr int32_t kNbChannels = 16;
    static constexpr int32_t kNbControllersPerChannel = 130;
    static constexpr int32_t kNbAssignableControllers = kNbChannels * kNbControllersPerChannel; // 2080
    static constexpr int32_t kNbRPNNumbers = 16384;
    static constexpr size_t kMaxNameLength = 127;

    std::string mName;
    std::unordered_map<int32_t, MidiCCAssignment> mCCAssignments;
    std::unordered_map<int32_t, MidiRPNAssignment> mRPNAssignments[2]; // 0: RPN, 1: NRPN
    // param id -> its slots and numbers, in the order in which they were assigned. Holds exactly the
    // entries whose param id is not -1.
    std::unordered_map<int32_t, std::vector<MidiControllerRef>> mParamIndex;
    bool mModified = false;
    bool mReadOnly = false;
    bool mFactory = false;

    // Sets the name, cut to 127 characters.
    void SetName(const std::string& name);

    // cc + channel x 130; logs and (when "internal" is enabled at 'except') throws for a number out
    // of range.
    static int32_t MidiAssignmentIndex(int32_t inMidiCC, int32_t channel);
    static int32_t RPNKey(int32_t number, int32_t channel) { return number + channel * kNbRPNNumbers; }

    // ----- Controller slots -----
    void SetCCAssignment(int32_t cc, int32_t channel, int32_t paramId, bool ignore, bool onlyIfChanged);
    void RemoveCCAssignment(int32_t cc, int32_t channel);
    bool HasCCAssignment(int32_t cc, int32_t channel) const;
    int32_t GetCCParamId(int32_t cc, int32_t channel) const;
    float GetCCMin(int32_t cc, int32_t channel) const;
    float GetCCMax(int32_t cc, int32_t channel) const;
    void SetCCRange(int32_t cc, int32_t channel, float min, float max);
    bool IsCCRelative(int32_t cc, int32_t channel) const;
    void SetCCRelative(int32_t cc, int32_t channel, bool relative);
    void SetCCTakeoverMode(int32_t cc, int32_t channel, int32_t mode);
    bool IsCCEditable(int32_t cc, int32_t channel) const;
    // True when the slot has an entry.
    bool SetCCEditable(int32_t cc, int32_t channel, bool editable);
    bool IsCCNonExclusive(int32_t cc, int32_t channel) const;
    void SetCCNonExclusive(int32_t cc, int32_t channel, bool nonExclusive);
    MidiCCAssignmentInfo GetCCAssignmentInfo(int32_t cc, int32_t channel) const;
    const MidiCCAssignment* FindCCAssignment(int32_t cc, int32_t channel) const;

    // ----- RPN (nrpn false) and NRPN (nrpn true) entries -----
    void SetRPNAssignment(int32_t number, int32_t channel, int32_t paramId, bool nrpn);
    void RemoveRPNAssignment(int32_t number, int32_t channel, bool nrpn);
    std::pair<float, float> GetRPNRange(int32_t number, int32_t channel, bool nrpn) const;
    void SetRPNRange(int32_t number, int32_t channel, float min, float max, bool nrpn);
    void SetRPNEditable(int32_t number, int32_t channel, bool editable, bool nrpn);
    void SetRPNNonExclusive(int32_t number, int32_t channel, bool nonExclusive, bool nrpn);
    bool IsRPNNonExclusive(int32_t number, int32_t channel, bool nrpn) const;
    std::pair<bool, int32_t> GetRPNParamId(int32_t number, int32_t channel) const;
    std::pair<bool, int32_t> GetNRPNParamId(int32_t number, int32_t channel) const;

    // Takes the user's edits from `from` into every editable slot and RPN/NRPN entry.
    void MergeEditable(const MidiAssignmentConfig& from);

    // The reverse-index entries of a parameter (empty when none).
    const std::vector<MidiControllerRef>& GetParamAssignments(int32_t paramId) const;

private:
    void AddToIndex(int32_t paramId, const MidiControllerRef& ref);
    void EraseFromIndex(int32_t paramId, const MidiControllerRef& ref);
    // Removes the parameter's other assignments that are not non-exclusive.
    void DropExclusiveAssignments(int32_t paramId, const MidiControllerRef& keep);
    // Changes the param id of an entry, keeping the index.
    void ChangeParamId(int32_t& entryParamId, int32_t newParamId, const MidiControllerRef& ref);
};

} // namespace Norvane::JuceNorvaneLib
