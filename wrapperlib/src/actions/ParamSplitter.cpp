#include "wrapperlib/src/actions/ParamSplitter.h"

#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

#include <algorithm>
#include <cmath>

namespace Norvane::WrapperLib {

namespace {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;

constexpr size_t kMaxPatternLength = 32;
const std::string kInvertExpression = "INV";

// The unsigned number formed by the bits [lowest, end) of `index`, the lowest bit as bit 0.
uint64_t ExtractBits(uint64_t index, const BitPattern::BitRange& range)
{
    const uint64_t width = range.mEndBit - range.mLowestBit;
    const uint64_t mask = width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
    return (index >> range.mLowestBit) & mask;
}

// The normalised value of the index `index` of a discrete parameter with `count` values.
float NormalisedIndex(double index, size_t count)
{
    return count > 1 ? static_cast<float>(index / static_cast<double>(count - 1)) : 0.0f;
}

} // namespace

BitPattern ParamSplitter::ParseBitPattern(const std::string& pattern)
{
    if (pattern.size() > kMaxPatternLength)
        NORVANE_THROW("[param_splitter] bit_pattern is too long: " + pattern);

    BitPattern result;
    uint64_t bit = pattern.size();
    for (const char character : pattern)
    {
        --bit;
        switch (character)
        {
        case '0':
            result.mMaskBits |= uint32_t(1) << bit;
            break;
        case '1':
            result.mValueBits |= uint32_t(1) << bit;
            result.mMaskBits |= uint32_t(1) << bit;
            break;
        case '?':
            break;
        default:
        {
            auto [variable, inserted] = result.mVariables.try_emplace(character, BitPattern::BitRange{bit, bit + 1});
            if (inserted)
                break;
            if (bit + 1 != variable->second.mLowestBit)
            {
                std::string message = "[param_splitter] pattern for variable ";
                message += character;
                message += " is not continguous: ";
                message += pattern;
                NORVANE_THROW(message);
            }
            variable->second.mLowestBit = bit;
        }
        }
    }
    return result;
}

int64_t ParamSplitter::ValueIndex(float value, size_t count)
{
    if (count == 0)
        return 0;
    const auto scaled = static_cast<int64_t>(static_cast<double>(count) * static_cast<double>(value));
    return std::max<int64_t>(0, std::min<int64_t>(scaled, static_cast<int64_t>(count) - 1));
}

std::unique_ptr<ParamSplitter> ParamSplitter::Create(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                                     IParamActionHost& host,
                                                     JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    namespace DeclarativeUI = JuceNorvaneLib::DeclarativeUI;
    IParamManager& manager = host.GetParamManager();

    const int32_t sourceId = resolver(shared.GetRequiredAttribute("param", &element, nullptr, ""));
    if (sourceId == -1)
        NORVANE_THROW("[param_splitter] source param not found");
    const ParamDescriptor& source = manager.GetDescriptor(static_cast<uint32_t>(sourceId));
    if (!source.mHasItemList)
        NORVANE_THROW("[param_splitter] source param must be discrete: " + source.mName);

    std::vector<SplitterCase> cases;
    DeclarativeUI::ExpandTemplatesWithCallback(
        element, shared, "",
        [&](xml_tools::Node& child) {
            const std::string tag(child.name(), child.name_size());
            if (tag != "case")
                NORVANE_THROW("[param_splitter] unknown node '" + tag + "'");
            SplitterCase splitterCase;
            const std::string pattern = shared.GetRequiredAttribute("bit_pattern", &child, nullptr, "");
            splitterCase.mTargetId =
                static_cast<uint32_t>(resolver(shared.GetRequiredAttribute("param", &child, nullptr, "")));
            splitterCase.mValueExpression = shared.GetRequiredAttribute("value", &child, nullptr, "");
            splitterCase.mMerge =
                XMLUtils::GetElementBoolAttribute("merge", child, false, shared.GetDoubleConstants());
            splitterCase.mPattern = ParseBitPattern(pattern);
            if (splitterCase.mMerge)
            {
                if (splitterCase.mPattern.mVariables.size() != 1)
                    NORVANE_THROW("Only 1 variable is allowed when using the `merge` attribute ");
                const ParamDescriptor& target = manager.GetDescriptor(splitterCase.mTargetId);
                if (!target.mHasItemList)
                    NORVANE_THROW("Parameter declared with attribute `merge` are required to be discrete: `" +
                                  target.mName + "`");
                const BitPattern::BitRange& range = splitterCase.mPattern.mVariables.begin()->second;
                const uint64_t capacity = uint64_t(1) << (range.mEndBit - range.mLowestBit);
                if (target.GetItemCount() > capacity)
                    NORVANE_THROW("The value does not fit in the bit pattern");
            }
            cases.push_back(std::move(splitterCase));
        },
        DeclarativeUI::kExpandForActions);

    std::unique_ptr<ParamSplitter> splitter(new ParamSplitter(static_cast<uint32_t>(sourceId), std::move(cases), host));
    splitter->mOrigin = host.TakePrivateOrigin();
    manager.AddParamListener(splitter->mSourceId, splitter.get());
    for (const SplitterCase& splitterCase : splitter->mCases)
        if (splitterCase.mMerge)
            manager.AddParamListener(splitterCase.mTargetId, splitter.get());
    return splitter;
}

ParamSplitter::ParamSplitter(uint32_t sourceId, std::vector<SplitterCase> cases, IParamActionHost& host)
    : mSourceId(sourceId)
    , mCases(std::move(cases))
    , mHost(host)
{
}

std::optional<std::pair<uint32_t, float>> ParamSplitter::ComputeCaseResult(float sourceValue) const
{
    IParamManager& manager = mHost.GetParamManager();
    const auto index = static_cast<uint64_t>(ValueIndex(sourceValue, manager.GetDescriptor(mSourceId).GetItemCount()));

    const auto matching = std::find_if(mCases.begin(), mCases.end(), [index](const SplitterCase& splitterCase) {
        return (index & splitterCase.mPattern.mMaskBits) == splitterCase.mPattern.mValueBits;
    });
    if (matching == mCases.end())
        return std::nullopt;

    if (matching->mValueExpression == kInvertExpression)
        return std::pair{matching->mTargetId,
                         1.0f - mHost.GetParametersModifier().GetParamFloatValue(matching->mTargetId)};

    ArithmeticExpression::Constants variables;
    for (const auto& [character, range] : matching->mPattern.mVariables)
    {
        std::string name(3, '_');
        name[1] = character;
        variables[name] = static_cast<double>(ExtractBits(index, range));
    }
    double result = ArithmeticExpression::Evaluate(matching->mValueExpression, variables);

    const ParamDescriptor& target = manager.GetDescriptor(matching->mTargetId);
    if (target.mHasItemList)
        result = static_cast<double>(NormalisedIndex(std::trunc(result), target.GetItemCount()));
    result = std::isnan(result) ? 0.0 : std::clamp(result, 0.0, 1.0);
    return std::pair{matching->mTargetId, static_cast<float>(result)};
}

void ParamSplitter::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    if (origin == mOrigin || origin == kOriginControllerPosition || mWritingBack)
        return;

    if (paramId == mSourceId)
    {
        std::optional<std::pair<uint32_t, float>> result;
        try
        {
            result = ComputeCaseResult(value.GetFloat());
        }
        catch (const CException& error)
        {
            // A faulty expression in the file must not escape into the notifier's other listeners.
            CLog::Log("parameters", CLog::Error, error.what());
            return;
        }
        if (result)
            mHost.GetParamManager().SetParamValue(mOrigin, result->first, ParamValue(result->second));
        return;
    }

    if (origin == kOriginPresetLock || origin == kOriginMidiController)
        return;
    const auto merging = std::find_if(mCases.begin(), mCases.end(),
                                      [paramId](const SplitterCase& splitterCase) { return splitterCase.mTargetId == paramId; });
    if (merging != mCases.end())
        MergeBack(*merging, value.GetFloat());
}

void ParamSplitter::MergeBack(const SplitterCase& splitterCase, float targetValue)
{
    IParamManager& manager = mHost.GetParamManager();
    const auto targetIndex =
        static_cast<uint64_t>(ValueIndex(targetValue, manager.GetDescriptor(splitterCase.mTargetId).GetItemCount()));

    uint64_t sourceIndex = splitterCase.mPattern.mValueBits;
    for (const auto& [character, range] : splitterCase.mPattern.mVariables)
        for (uint64_t bit = range.mLowestBit; bit < range.mEndBit; ++bit)
        {
            const uint64_t targetBit = (targetIndex >> (bit - range.mLowestBit)) & 1u;
            sourceIndex = (sourceIndex & ~(uint64_t(1) << bit)) | (targetBit << bit);
        }

    const float sourceValue =
        NormalisedIndex(static_cast<double>(sourceIndex), manager.GetDescriptor(mSourceId).GetItemCount());
    mWritingBack = true;
    manager.SetParamValue(mOrigin, mSourceId, ParamValue(sourceValue));
    mWritingBack = false;
}

} // namespace Norvane::WrapperLib
