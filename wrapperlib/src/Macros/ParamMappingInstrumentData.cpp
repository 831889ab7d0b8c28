#include "wrapperlib/src/Macros/ParamMappingInstrumentData.h"

#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/Samples/ISamplesManager.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Norvane::WrapperLib {

namespace {

const char* const kForBadlyFormed = "[XML] Mapping : For Node bad formed (from and to are mandatory)";

const xml_tools::Attribute* Find(const xml_tools::Node* node, const char* name)
{
    return node->first_attribute(name);
}

bool ReadText(const xml_tools::Node* node, const char* name, std::string& out)
{
    if (const xml_tools::Attribute* attribute = Find(node, name))
    {
        out.assign(attribute->value(), attribute->value_size());
        return true;
    }
    return false;
}

bool ReadFloat(const xml_tools::Node* node, const char* name, float& out)
{
    if (const xml_tools::Attribute* attribute = Find(node, name))
    {
        out = stlutils::StoF(std::string_view(attribute->value(), attribute->value_size()));
        return true;
    }
    return false;
}

std::string Attr(const xml_tools::Attribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

template <typename Visit>
void ForEachChild(const xml_tools::Node* parent, const char* name, Visit&& visit)
{
    for (const xml_tools::Node* child = parent->first_node(name); child != nullptr; child = child->next_sibling(name))
        visit(child);
}

// Reads "from" and "to" of an instrument-level "for"; logs and gives nothing when one is missing.
std::optional<std::pair<int, int>> ReadInstrumentLoopBounds(const xml_tools::Node* loop)
{
    const xml_tools::Attribute* from = Find(loop, "from");
    const xml_tools::Attribute* to = Find(loop, "to");
    if (from == nullptr || to == nullptr)
    {
        NORVANE_LOG_LOC("parameters", CLog::Error, kForBadlyFormed);
        return std::nullopt;
    }
    return std::make_pair(stlutils::StoI(Attr(from)), stlutils::StoI(Attr(to)));
}

void Substitute(std::string& text, int64_t idx, int64_t idx2)
{
    if (idx2 != -1)
        stlutils::ReplaceAllInPlace(text, "IDX2", std::to_string(idx2));
    if (idx != -1)
        stlutils::ReplaceAllInPlace(text, "IDX", std::to_string(idx));
}

void ReadDestinationLoop(const xml_tools::Node* loop, DefaultMappingEntry& entry)
{
    const xml_tools::Attribute* from = Find(loop, "from");
    const xml_tools::Attribute* to = Find(loop, "to");
    if (from == nullptr || to == nullptr)
        NORVANE_THROW(kForBadlyFormed);
    const xml_tools::Attribute* idx2Text = Find(loop, "idx2");
    const int last = stlutils::StoI(Attr(to));
    for (int i = stlutils::StoI(Attr(from)); i <= last; ++i)
    {
        int64_t idx2 = -1;
        if (idx2Text != nullptr)
        {
            const ArithmeticExpression::Constants variables{{"IDX", static_cast<double>(i)}};
            idx2 = static_cast<int64_t>(std::trunc(ArithmeticExpression::Evaluate(Attr(idx2Text), variables)));
        }
        ForEachChild(loop, "condition", [&](const xml_tools::Node* conditionElement) {
            DestinationCondition condition;
            condition.mCurve = entry.mCurve;
            if (ParamMappingInstrumentData::ReadDestinationCondition(conditionElement, condition, i, idx2))
                entry.mConditions.push_back(std::move(condition));
        });
    }
}

int32_t DiscreteIndex(float value, size_t count)
{
    if (count == 0)
        return 0;
    const auto n = static_cast<int64_t>(count);
    const auto index = static_cast<int64_t>(std::trunc(static_cast<double>(n) * value));
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, n - 1));
}

// A parameter of the slot found by name, with its descriptor and current value.
struct LookedUpParam
{
    const ParamDescriptor* mDescriptor = nullptr;
    const ParamValue* mValue = nullptr;

    float Float() const { return mValue->IsFloat() ? mValue->GetFloat() : 0.0f; }
    int32_t Index() const { return DiscreteIndex(Float(), mDescriptor->GetItemCount()); }
};

std::optional<LookedUpParam> LookUp(const std::string& name, const InstrumentParamDesc* descriptors, uint32_t slot,
                                    const IParamManager& params)
{
    if (descriptors == nullptr)
        return std::nullopt;
    const std::optional<uint32_t> index = descriptors->FindIndexByName(name);
    if (!index)
        return std::nullopt;
    try
    {
        const uint32_t id = MakeVstParamId(slot, *index);
        return LookedUpParam{&descriptors->GetDescriptor(*index), &params.GetParamInterface(id).GetValue()};
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

void LogMissing(const std::string& name, uint32_t slot)
{
    NORVANE_LOG_LOC("parameters", CLog::Error, "ParamMappingMgr: Can't find parameter '", name, "' in slot ", slot);
}

bool IsSampleActive(const LookedUpParam& param)
{
    if (!param.mDescriptor->mFlags.Has(ParamFlag::AudioSampleObject) || !param.mValue->IsData())
        return false;
    const auto* bytes = reinterpret_cast<const char*>(param.mValue->GetData());
    const auto sample = JuceNorvaneLib::ISamplesManager::AudioSample::FromString(
        std::string_view(bytes, static_cast<size_t>(param.mValue->GetSize())));
    return sample.IsSet();
}

bool PrimaryHolds(const DestinationCondition& condition, const LookedUpParam& param)
{
    const float v = param.Float();
    if (condition.mSampleActive)
        return IsSampleActive(param);
    if (condition.mDiscreteValue != -1.0f)
        return static_cast<float>(param.Index()) == condition.mDiscreteValue;
    if (condition.mNotDiscreteValue != -1.0f)
        return static_cast<float>(param.Index()) != condition.mNotDiscreteValue;
    if (condition.mValue != -1.0f)
        return v == condition.mValue;
    if (condition.mGreaterThan != -1.0f)
        return v >= condition.mGreaterThan;
    if (condition.mLessThan != -1.0f)
        return v <= condition.mLessThan;
    return true;
}

bool AndHolds(const DestinationCondition& condition, const LookedUpParam& param)
{
    const float w = param.Float();
    const auto index = static_cast<float>(param.Index());
    if (condition.mAndGreaterThan != -1.0f)
        return w >= condition.mAndGreaterThan;
    if (condition.mAndLessThan != -1.0f)
        return w <= condition.mAndLessThan;
    if (condition.mAndDiscreteValue != -1.0f)
        return index == condition.mAndDiscreteValue;
    if (condition.mAndNotDiscreteValue != -1.0f)
        return index != condition.mAndNotDiscreteValue;
    if (condition.mAndValue != -1.0f)
        return w == condition.mAndValue;
    if (condition.mAndNotValue != -1.0f)
        return w != condition.mAndNotValue;
    return true;
}

bool And2Holds(const DestinationCondition& condition, const LookedUpParam& param)
{
    const float u = param.Float();
    const auto index = static_cast<float>(param.Index());
    if (condition.mAnd2DiscreteValue != -1.0f)
        return index == condition.mAnd2DiscreteValue;
    if (condition.mAnd2NotDiscreteValue != -1.0f)
        return index != condition.mAnd2NotDiscreteValue;
    if (condition.mAnd2Value != -1.0f)
        return u == condition.mAnd2Value;
    if (condition.mAnd2NotValue != -1.0f)
        return u != condition.mAnd2NotValue;
    return true;
}

} // namespace

void ParamMappingInstrumentData::ReadDefaultMappingCurve(const xml_tools::Node* element, DefaultMappingCurve& curve)
{
    ReadText(element, "min", curve.mMin);
    ReadText(element, "max", curve.mMax);
    ReadText(element, "env_ymin", curve.mEnvYMin);
    ReadText(element, "env_xmid", curve.mEnvXMid);
    ReadText(element, "env_ymid", curve.mEnvYMid);
    ReadText(element, "env_ymax", curve.mEnvYMax);
    for (int n = 1;; ++n)
    {
        const std::string name = "env_step" + std::to_string(n);
        const xml_tools::Attribute* step = Find(element, name.c_str());
        if (step == nullptr)
            break;
        curve.mSteps.push_back(Attr(step));
    }
    if (curve.mSteps.size() > DefaultMappingCurve::kMaxSteps)
        NORVANE_THROW("Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both "
                      "gui-macro.xml and macro-internal-params.xml");
}

bool ParamMappingInstrumentData::ReadDestinationCondition(const xml_tools::Node* element,
                                                          DestinationCondition& condition, int64_t idx, int64_t idx2)
{
    if (!ReadText(element, "if", condition.mIf) || !ReadText(element, "param", condition.mParam))
        return false;

    // The first comparison present is the condition's only one.
    if (!ReadFloat(element, "discrete_value", condition.mDiscreteValue) &&
        !ReadFloat(element, "not_discrete_value", condition.mNotDiscreteValue) &&
        !ReadFloat(element, "value", condition.mValue) && !ReadFloat(element, "greater_than", condition.mGreaterThan) &&
        !ReadFloat(element, "less_than", condition.mLessThan))
    {
        if (Find(element, "sample_active") != nullptr)
            condition.mSampleActive = true;
        else if (condition.mIf != "1")
            return false;
    }
    ReadText(element, "display_name", condition.mDisplayName);

    if (ReadText(element, "and_if", condition.mAndIf))
    {
        ReadFloat(element, "and_discrete_value", condition.mAndDiscreteValue);
        ReadFloat(element, "and_not_discrete_value", condition.mAndNotDiscreteValue);
        ReadFloat(element, "and_value", condition.mAndValue);
        ReadFloat(element, "and_not_value", condition.mAndNotValue);
        ReadFloat(element, "and_greater_than", condition.mAndGreaterThan);
        ReadFloat(element, "and_less_than", condition.mAndLessThan);
        if (ReadText(element, "and2_if", condition.mAnd2If))
        {
            ReadFloat(element, "and2_discrete_value", condition.mAnd2DiscreteValue);
            ReadFloat(element, "and2_not_discrete_value", condition.mAnd2NotDiscreteValue);
            ReadFloat(element, "and2_value", condition.mAnd2Value);
            ReadFloat(element, "and2_not_value", condition.mAnd2NotValue);
        }
    }

    ReadText(element, "else_param", condition.mElseParam);
    if (!ReadText(element, "else_display_name", condition.mElseDisplayName) && !condition.mElseParam.empty() &&
        !condition.mDisplayName.empty())
        condition.mElseDisplayName = condition.mDisplayName;

    for (std::string* text : {&condition.mIf, &condition.mParam, &condition.mAndIf, &condition.mAnd2If,
                              &condition.mElseParam})
        Substitute(*text, idx, idx2);

    ReadDefaultMappingCurve(element, condition.mCurve);
    return true;
}

bool ParamMappingInstrumentData::LoadDefaultParams(const xml_tools::Node* element,
                                                   std::vector<DefaultMappingEntry>& destinations,
                                                   ParamMappingInstrumentData& data)
{
    destinations.clear();
    ForEachChild(element, "dest", [&](const xml_tools::Node* dest) {
        DefaultMappingEntry entry;
        entry.mName = xml_tools::GetRequiredAttribute(dest, "name");
        if (const xml_tools::Attribute* selectable = Find(dest, "selectable"))
            entry.mSelectable = xml_tools::GetBoolAttribute(selectable, "dest");
        ReadText(dest, "display_name", entry.mDisplayName);
        ReadText(dest, "display_param_name", entry.mDisplayParamName);
        ReadDefaultMappingCurve(dest, entry.mCurve);

        // The element's own condition reads the curve attributes itself: it starts empty.
        DestinationCondition own;
        if (ReadDestinationCondition(dest, own, -1, -1))
            entry.mConditions.push_back(std::move(own));

        for (const xml_tools::Node* child = dest->first_node(); child != nullptr; child = child->next_sibling())
        {
            const std::string_view name(child->name(), child->name_size());
            if (name == "condition")
            {
                DestinationCondition condition;
                condition.mCurve = entry.mCurve;
                if (ReadDestinationCondition(child, condition, -1, -1))
                    entry.mConditions.push_back(std::move(condition));
            }
            else if (name == "for")
            {
                ReadDestinationLoop(child, entry);
            }
        }
        ForEachChild(dest, "layout", [&](const xml_tools::Node* layout) {
            entry.mLayouts.push_back(
                {xml_tools::GetRequiredAttribute(layout, "name"), xml_tools::GetRequiredAttribute(layout, "param")});
        });
        destinations.push_back(std::move(entry));
    });

    // Discrete destinations (with step formulas) come before continuous ones.
    bool continuousSeen = false;
    for (const DefaultMappingEntry& entry : destinations)
    {
        if (!entry.IsDiscrete())
            continuousSeen = true;
        else if (continuousSeen)
            NORVANE_THROW("[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping");
    }

    data.mLinks.clear();
    ForEachChild(element, "link", [&](const xml_tools::Node* link) {
        ParamLink entry;
        if (!ReadText(link, "name", entry.mName) || !ReadText(link, "linked_param", entry.mLinkedParam) ||
            !ReadFloat(link, "linked_value", entry.mLinkedValue))
            return;
        ReadFloat(link, "linked_if_value", entry.mLinkedIfValue);
        if (Find(link, "linked_param2") != nullptr && Find(link, "linked_value2") != nullptr)
        {
            ReadText(link, "linked_param2", entry.mLinkedParam2);
            ReadFloat(link, "linked_value2", entry.mLinkedValue2);
            ReadFloat(link, "linked_if_value2", entry.mLinkedIfValue2);
        }
        data.mLinks.push_back(std::move(entry));
    });

    data.mDisplayParamNames.clear();
    ForEachChild(element, "names", [&](const xml_tools::Node* names) {
        DisplayParamName entry;
        if (ReadText(names, "name", entry.mName) && ReadText(names, "display_param_name", entry.mDisplayParamName))
            data.mDisplayParamNames.push_back(std::move(entry));
    });

    data.mDisplayNames.clear();
    ForEachChild(element, "display", [&](const xml_tools::Node* display) {
        ConditionalDisplayName entry;
        if (!ReadText(display, "param", entry.mParam) || !ReadText(display, "display_name", entry.mDisplayName))
            return;
        ReadText(display, "cond_param", entry.mCondParam);
        if (const xml_tools::Attribute* value = Find(display, "cond_discrete_value"))
            entry.mCondDiscreteValue = stlutils::StoI(Attr(value));
        data.mDisplayNames.push_back(std::move(entry));
    });
    ForEachChild(element, "for", [&](const xml_tools::Node* loop) {
        const auto bounds = ReadInstrumentLoopBounds(loop);
        if (!bounds)
            return;
        for (int i = bounds->first; i <= bounds->second; ++i)
        {
            ForEachChild(loop, "display", [&](const xml_tools::Node* display) {
                ConditionalDisplayName entry;
                const xml_tools::Attribute* value = Find(display, "cond_discrete_value");
                if (!ReadText(display, "param", entry.mParam) || !ReadText(display, "display_name", entry.mDisplayName) ||
                    !ReadText(display, "cond_param", entry.mCondParam) || value == nullptr)
                    return;
                entry.mCondDiscreteValue = stlutils::StoI(Attr(value));
                Substitute(entry.mParam, i, -1);
                Substitute(entry.mCondParam, i, -1);
                data.mDisplayNames.push_back(std::move(entry));
            });
        }
    });
    for (const DefaultMappingEntry& entry : destinations)
    {
        for (const DestinationCondition& condition : entry.mConditions)
        {
            if (!condition.mParam.empty() && !condition.mDisplayName.empty())
                data.mDisplayNames.push_back({condition.mParam, condition.mDisplayName, {}, -1});
            if (!condition.mElseParam.empty() && !condition.mElseDisplayName.empty())
                data.mDisplayNames.push_back({condition.mElseParam, condition.mElseDisplayName, {}, -1});
        }
        if (!entry.mName.empty() && !entry.mDisplayName.empty())
        {
            data.mDisplayNames.push_back({entry.mName, entry.mDisplayName, {}, -1});
            if (!entry.mDisplayParamName.empty())
                data.mDisplayParamNames.push_back({entry.mName, entry.mDisplayParamName});
        }
    }

    data.mBipolar.clear();
    ForEachChild(element, "bipolar", [&](const xml_tools::Node* bipolar) {
        std::string name;
        if (ReadText(bipolar, "name", name))
            data.mBipolar.push_back(std::move(name));
    });
    ForEachChild(element, "for", [&](const xml_tools::Node* loop) {
        const auto bounds = ReadInstrumentLoopBounds(loop);
        if (!bounds)
            return;
        for (int i = bounds->first; i <= bounds->second; ++i)
        {
            ForEachChild(loop, "bipolar", [&](const xml_tools::Node* bipolar) {
                std::string name;
                if (!ReadText(bipolar, "name", name))
                    return;
                Substitute(name, i, -1);
                data.mBipolar.push_back(std::move(name));
            });
        }
    });

    return !destinations.empty();
}

bool ParamMappingInstrumentData::LoadDefaultMappingMacros(
    const xml_tools::Node* element, std::array<std::vector<DefaultMacro>, kInstrumentCount>& macros,
    std::array<ParamMappingInstrumentData, kInstrumentCount>& data, uint32_t instrumentId)
{
    if (instrumentId >= kInstrumentCount)
        return true;
    std::vector<DefaultMacro>& list = macros[instrumentId];
    list.clear();
    if (element == nullptr)
        return true;
    ForEachChild(element, "macro", [&](const xml_tools::Node* macroElement) {
        DefaultMacro macro;
        ReadText(macroElement, "name", macro.mName);
        ReadText(macroElement, "display_param_name", macro.mDisplayParamName);
        LoadDefaultParams(macroElement, macro.mDestinations, data[instrumentId]);
        list.push_back(std::move(macro));
    });
    return true;
}

std::pair<std::string, DefaultMappingCurve> ParamMappingInstrumentData::ResolveConditionalDestination(
    const DefaultMappingEntry& entry, int32_t instrumentId, uint32_t slot, const IParamManager& params,
    const DescriptorLookup& descriptors)
{
    std::pair<std::string, DefaultMappingCurve> result{entry.mName, entry.mCurve};
    const InstrumentParamDesc* desc = descriptors ? descriptors(instrumentId) : nullptr;
    for (const DestinationCondition& condition : entry.mConditions)
    {
        if (condition.mIf == "1")
            return {condition.mParam, condition.mCurve};

        const std::optional<LookedUpParam> ifParam = LookUp(condition.mIf, desc, slot, params);
        if (!ifParam)
        {
            LogMissing(condition.mIf, slot);
            return result;
        }
        bool flag = PrimaryHolds(condition, *ifParam);
        if (!condition.mAndIf.empty())
        {
            const std::optional<LookedUpParam> andParam = LookUp(condition.mAndIf, desc, slot, params);
            if (!andParam)
            {
                LogMissing(condition.mAndIf, slot);
            }
            else
            {
                flag = flag && AndHolds(condition, *andParam);
                if (!condition.mAnd2If.empty())
                {
                    const std::optional<LookedUpParam> and2Param = LookUp(condition.mAnd2If, desc, slot, params);
                    if (!and2Param)
                        LogMissing(condition.mAnd2If, slot);
                    else if (!And2Holds(condition, *and2Param))
                        flag = false;
                }
            }
        }
        if (flag)
            return {condition.mParam, condition.mCurve};
        if (!condition.mElseParam.empty())
            return {condition.mElseParam, condition.mCurve};
    }
    return result;
}

} // namespace Norvane::WrapperLib
