// The records of the mapping manager (ParamMappingMgr.h): how the parameters that store mapping
// links (mapping, amount, base, total, minimum, maximum and envelope point parameters) are grouped
// into mapping families per instrument slot, which sources own which entries, and the per-family
// configuration read from "mapping.pref.xml" (ParamMappingConfig.cpp).
//
// Plain data; the manager builds and reads them on the message thread.
#pragma once

#include "wrapperlib/src/Macros/ParamMappingInstrumentData.h"
#include "basictools/stlutils/Fnv1aHash.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Norvane::WrapperLib {

class IParamSelector;

// Family kinds: how the default entries of a family are paged.
enum MappingFamilyKind : int32_t
{
    kFamilyOnePage = 0,       // one page of default entries
    kFamilyPerInstrument = 1, // one page per instrument id
    kFamilyPerSlot = 2,       // one page per slot
    kFamilyFixed = 3,         // "__Mapped__" and "__HW_Mapped__": never from the configuration
};

// Destination slots of a family configuration.
constexpr int32_t kMappingSlotCurrent = -1; // the slot being built
constexpr int32_t kMappingSlotAny = -2;     // any slot: mapping parameters hold full ids

inline constexpr const char* kGenericMappedFamily = "__Mapped__";
inline constexpr const char* kHardwareMappedFamily = "__HW_Mapped__";

// One family declaration of the mapping configuration.
struct MappingFamilyConfig
{
    std::string mName;
    int32_t mKind = kFamilyOnePage;
    std::vector<std::vector<DefaultMappingEntry>> mPages;
    bool mDefaultMapping = true;
    std::array<std::string, 3> mSlotPrefixes;
    int32_t mDefaultMappingIndex = -1;
    int32_t mSlot = kMappingSlotCurrent;
};

// The point parameters of one mapping entry's envelope.
struct MappingEnvelope
{
    static constexpr size_t kMaxPoints = 32;

    int32_t mPointCountParamId = -1;
    std::array<int32_t, kMaxPoints> mXPointIds{};
    size_t mXPointCount = 0;
    std::array<int32_t, kMaxPoints> mYPointIds{};
    size_t mYPointCount = 0;
    int32_t mTakenParamCount = 0;
    uint64_t mExpectedPoints = 0; // N

    // Takes the next point parameter: the count first, then N x points, then N y points. Throws
    // CException when a 33rd x or y point would be stored.
    void AddPointParam(int32_t paramId);
    bool IsComplete() const { return static_cast<uint64_t>(mTakenParamCount) >= 2 * mExpectedPoints + 1; }
};

// One family of a slot: parallel vectors, one element per mapping entry.
struct MappingFamily
{
    std::vector<int32_t> mMappingParamIds;
    std::vector<int32_t> mDestinationIds;
    std::vector<int32_t> mSourceIds;
    std::vector<int32_t> mAmountParamIds;
    std::vector<int32_t> mBaseValueParamIds;
    std::vector<int32_t> mTotalValueParamIds;
    std::vector<int32_t> mMinValueParamIds;
    std::vector<int32_t> mMaxValueParamIds;
    std::vector<MappingEnvelope> mEnvelopes;
    uint64_t mEnvelopePoints = 0; // N of the family's envelopes
    std::set<std::string> mMappedOutsideDefaults;
    int32_t mKind = kFamilyOnePage;
};

// A mapping source (a parameter with "mappable").
struct MappableSource
{
    const MappingFamilyConfig* mConfig = nullptr;
    std::string mName;
    std::string mMappingParam;
    uint64_t mNbMapping = 1;
    int32_t mMappedSlot = -1; // negative: the working slot
};

// Where a mapping parameter sits: entry `mIndex` of family `mFamily` in state `mStateSlot`.
struct MappingParamRef
{
    std::string mFamily;
    uint64_t mIndex = 0;
    int32_t mStateSlot = 0;
    int32_t mDecodeSlot = 0;
};

using MappingIdMap = std::unordered_map<int32_t, MappableSource, stlutils::InstrumentIdHash>;
using MappingRefMap = std::unordered_map<int32_t, MappingParamRef, stlutils::InstrumentIdHash>;

// The mapping state of one slot.
struct MappingSlotState
{
    MappingSlotState();

    uint32_t mSlot = 3;
    uint32_t mInstrumentId = 0;
    uint8_t mTabButtonHeld = 0;
    std::map<std::string, MappingFamily> mFamilies;
    std::vector<int32_t> mMacroIds;
    std::vector<int32_t> mMacroNameIds;
    std::vector<std::string> mMacroNames;
    MappingIdMap mSources;
    std::map<int32_t, std::vector<IParamSelector*>> mSelectors;
    std::set<int32_t> mListenedDestinations;
    MappingRefMap mReverseIndex;
};

// One mapping seen from a destination.
struct MappingTarget
{
    int32_t mSourceId = -1;
    float mSourceValueOverride = -1.0f;
    int32_t mBaseValueParamId = -1;
    int32_t mTotalValueParamId = -1;
    int32_t mMinValueParamId = -1;
    int32_t mMaxValueParamId = -1;
    int32_t mAmountParamId = -1;
    MappingEnvelope mEnvelope;
};

// Trailing decimal digits removed ("__Mapped__0" -> "__Mapped__").
std::string TrimTrailingDigits(const std::string& text);
// The trailing decimal digits read as an integer; -1 when there are none.
int64_t TrailingNumber(const std::string& text);

} // namespace Norvane::WrapperLib
