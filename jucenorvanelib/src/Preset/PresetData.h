// PresetData: a whole preset: its parameter values (floats and strings by name), its identity and
// the identities of the presets that fill the parts of a multi preset (mChildren, entry n-1 for
// slot n) together with those children's own children (mGrandChildren, possibly shorter than
// mChildren). A plain value type; its archive text is in PresetSerialization.h.
//
// The part queries treat part 0 as the preset itself and part n as its n-th child; a part beyond
// the children logs an info line in category "preset" and gives a neutral answer, it never fails.
//
// Not thread-safe; a record belongs to the thread that holds it.
#pragma once

#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/Preset/PresetDataId.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

struct FilledPart
{
    int instrument = 0;
    int part = 0;
};

class PresetData
{
public:
    PresetData() = default;
    explicit PresetData(const PresetDataId& id);

    // True when the presets differ: identities (PresetDataId equality), float values (count, keys,
    // or a difference of 0.00001 or more; the first differing value is logged), string entries,
    // children, grandchildren.
    bool PresetDataDiffers(const PresetData& other) const;

    // Mode 1, instrument 1 or 60, and both part instruments set.
    bool IsFullMulti() const;
    // The first part of a host-instrument preset that holds an instrument; {mInstrument, 0} for
    // every other preset and for full multis.
    FilledPart GetFirstFilledPart() const;
    // mInstrument, except for a host-instrument single: the instrument of its first child when it
    // has two children, else 0.
    int GetEffectiveInstrument() const;
    int GetPartKind(uint32_t part) const;
    // mInstrument followed by every child's instrument.
    std::vector<int> GetInstruments() const;
    // Part 0: the stored index (may be -1); part n: the child's index, negative values as 0;
    // beyond the children: -1.
    int GetPartVariationIndex(uint32_t part) const;
    std::string GetPartInstrumentVersion(uint32_t part) const;
    // The part's version cut to its first three numbers ("3.0.1.6366" -> {3, 0, 1}); {0, 0, 0} when
    // it has none.
    stlutils::Version GetPartVersionNumbers(uint32_t part) const;

    std::map<std::string, float> mFloatParams;
    std::map<std::string, std::string> mStringParams;
    PresetDataId mId;
    std::vector<PresetDataId> mChildren;
    std::vector<std::vector<PresetDataId>> mGrandChildren;

private:
    // The child of part n (n >= 1), or null after logging that the part does not exist.
    const PresetDataId* ChildOfPart(uint32_t part) const;
};

} // namespace Norvane::JuceNorvaneLib
