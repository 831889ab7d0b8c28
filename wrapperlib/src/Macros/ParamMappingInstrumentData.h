// ParamMappingInstrumentData: the default mapping data of "mapping.pref.xml": the default
// destinations of a mapping family page or of a default macro ("dest" elements with their
// conditions, loops, curves and hardware layouts) and, beside them, the instrument data that the
// mapping manager's display-name and link logic uses (parameter links, display-parameter names,
// conditional display names, bipolar destinations).
//
//     std::vector<DefaultMappingEntry> page;
//     ParamMappingInstrumentData data;
//     bool any = ParamMappingInstrumentData::LoadDefaultParams(instrumentElement, page, data);
//     auto [name, curve] = ParamMappingInstrumentData::ResolveConditionalDestination(page[0], id, slot, params, descs);
//
// Reading errors throw Norvane::CException (the mapping file's loader catches and logs them);
// `ResolveConditionalDestination` never throws. Message thread (or initialisation) only.
#pragma once

#include "basictools/xml/XMLTools.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::WrapperLib {

class IParamManager;
class InstrumentParamDesc;

// Formulas (texts) that shape a default mapping's range and envelope.
struct DefaultMappingCurve
{
    static constexpr size_t kMaxSteps = 31;

    std::string mMin;
    std::string mMax;
    std::string mEnvYMin;
    std::string mEnvXMid;
    std::string mEnvYMid;
    std::string mEnvYMax;
    std::vector<std::string> mSteps; // "env_step1", "env_step2", ...: a discrete destination

    bool operator==(const DefaultMappingCurve&) const = default;
};

// A condition that chooses the destination parameter of a default mapping. Float fields of -1.0
// are "not set".
struct DestinationCondition
{
    std::string mIf;
    float mValue = -1.0f;
    float mGreaterThan = -1.0f;
    float mLessThan = -1.0f;
    float mDiscreteValue = -1.0f;
    float mNotDiscreteValue = -1.0f;
    bool mSampleActive = false;
    std::string mParam;
    std::string mDisplayName;
    std::string mAndIf;
    float mAndDiscreteValue = -1.0f;
    float mAndNotDiscreteValue = -1.0f;
    float mAndValue = -1.0f;
    float mAndNotValue = -1.0f;
    float mAndGreaterThan = -1.0f;
    float mAndLessThan = -1.0f;
    std::string mAnd2If;
    float mAnd2Value = -1.0f;
    float mAnd2NotValue = -1.0f;
    float mAnd2DiscreteValue = -1.0f;
    float mAnd2NotDiscreteValue = -1.0f;
    std::string mElseParam;
    std::string mElseDisplayName;
    DefaultMappingCurve mCurve;
};

// A hardware controller's layout of a destination: controller name and its parameter.
struct DestinationLayout
{
    std::string mControllerName;
    std::string mParam;
};

// One "dest" element.
struct DefaultMappingEntry
{
    std::string mName;
    std::string mDisplayName;
    std::string mDisplayParamName;
    bool mSelectable = true;
    DefaultMappingCurve mCurve;
    std::vector<DestinationCondition> mConditions;
    std::vector<DestinationLayout> mLayouts;

    bool IsDiscrete() const { return !mCurve.mSteps.empty(); }
};

struct ParamLink
{
    std::string mName;
    std::string mLinkedParam;
    float mLinkedValue = 1.0f;
    float mLinkedIfValue = -1.0f;
    std::string mLinkedParam2;
    float mLinkedValue2 = 1.0f;
    float mLinkedIfValue2 = -1.0f;
};

struct DisplayParamName
{
    std::string mName;
    std::string mDisplayParamName;
};

struct ConditionalDisplayName
{
    std::string mParam;
    std::string mDisplayName;
    std::string mCondParam;
    int32_t mCondDiscreteValue = 0; // -1 for entries derived from destinations
};

// One "macro" element of "defaultmappingmacro".
struct DefaultMacro
{
    std::string mName;
    std::string mDisplayParamName;
    std::vector<DefaultMappingEntry> mDestinations;
};

class ParamMappingInstrumentData
{
public:
    // Descriptor lookup by instrument id (null when unknown).
    using DescriptorLookup = std::function<const InstrumentParamDesc*(int32_t instrumentId)>;

    static constexpr size_t kInstrumentCount = 105;

    std::vector<ParamLink> mLinks;
    std::vector<DisplayParamName> mDisplayParamNames;
    std::vector<ConditionalDisplayName> mDisplayNames;
    std::vector<std::string> mBipolar;

    // Reads the "dest", "link", "names", "display", "for" and "bipolar" children of `element` into
    // `destinations` and `data` (all cleared first). True when a destination was read.
    static bool LoadDefaultParams(const xml_tools::Node* element, std::vector<DefaultMappingEntry>& destinations,
                                  ParamMappingInstrumentData& data);
    // Present curve attributes replace the texts; step formulas are appended (at most 31).
    static void ReadDefaultMappingCurve(const xml_tools::Node* element, DefaultMappingCurve& curve);
    // False when the element forms no valid condition. `idx` and `idx2` replace "IDX" and "IDX2"
    // (-1: no replacement).
    static bool ReadDestinationCondition(const xml_tools::Node* element, DestinationCondition& condition,
                                         int64_t idx, int64_t idx2);
    // Fills instrument `instrumentId`'s default macros from the "macro" children (none: emptied).
    static bool LoadDefaultMappingMacros(const xml_tools::Node* element,
                                         std::array<std::vector<DefaultMacro>, kInstrumentCount>& macros,
                                         std::array<ParamMappingInstrumentData, kInstrumentCount>& data,
                                         uint32_t instrumentId);
    // The destination name and curve that the entry's conditions choose from the current values of
    // `slot` (instrument `instrumentId`); the entry's own name and curve when none holds.
    static std::pair<std::string, DefaultMappingCurve> ResolveConditionalDestination(
        const DefaultMappingEntry& entry, int32_t instrumentId, uint32_t slot, const IParamManager& params,
        const DescriptorLookup& descriptors);
};

} // namespace Norvane::WrapperLib
