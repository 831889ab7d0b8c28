#include "wrapperlib/src/actions/CustomablePresetParam.h"

#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/actions/QuietGate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Norvane::WrapperLib {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;
namespace DeclarativeUI = JuceNorvaneLib::DeclarativeUI;

namespace {

// Calls `read` for each child named `name`, after template expansion.
template <typename Read>
void ForEachChild(xml_tools::Node& element, DeclarativeUI::SShared& shared, const char* name, Read read)
{
    DeclarativeUI::ExpandTemplatesWithCallback(element, shared, name, read, DeclarativeUI::kExpandForActions);
}

std::vector<float> ReadPresetValues(xml_tools::Node& preset, DeclarativeUI::SShared& shared, const std::string& context)
{
    std::vector<float> values;
    if (const xml_tools::Attribute* text = preset.first_attribute("values"))
    {
        std::vector<std::string> pieces;
        stlutils::Split(shared.SubstituteConstants(std::string(text->value(), text->value_size())), pieces, ",", false);
        for (const std::string& piece : pieces)
            values.push_back(static_cast<float>(ArithmeticExpression::Evaluate(piece, shared.GetDoubleConstants())));
        return values;
    }
    ForEachChild(preset, shared, "value",
                 [&](xml_tools::Node& value)
                 {
                     values.push_back(XMLUtils::GetRequiredBoundedAttribute<float>("value", &value, nullptr,
                                                                                   shared.GetDoubleConstants(), context,
                                                                                   std::numeric_limits<float>::max()));
                 });
    return values;
}

} // namespace

std::unique_ptr<CustomablePresetParam> CustomablePresetParam::Create(xml_tools::Node& element,
                                                                     const ParamIdResolverFunction& resolver,
                                                                     IParamActionHost& host,
                                                                     DeclarativeUI::SShared& shared)
{
    const std::string context(element.name(), element.name_size());
    const auto& constants = shared.GetDoubleConstants();
    const bool noRecall = XMLUtils::GetElementBoolAttribute("no-recall", element, false, constants);

    int32_t presetParamId = -1;
    ForEachChild(element, shared, "preset_param", [&](xml_tools::Node& child) {
        presetParamId = resolver(shared.GetRequiredAttribute("name", &child, nullptr, context));
    });
    if (presetParamId == -1)
        NORVANE_THROW("[CustomablePresetParam] should declare one preset_param node");

    std::vector<uint32_t> affectedIds;
    ForEachChild(element, shared, "param", [&](xml_tools::Node& child) {
        affectedIds.push_back(
            static_cast<uint32_t>(resolver(shared.GetRequiredAttribute("name", &child, nullptr, context))));
    });

    int32_t lockParamId = -1;
    ForEachChild(element, shared, "lock_param", [&](xml_tools::Node& child) {
        lockParamId = resolver(shared.GetRequiredAttribute("name", &child, nullptr, context));
    });

    std::vector<std::vector<float>> presets;
    ForEachChild(element, shared, "preset", [&](xml_tools::Node& child) {
        std::vector<float> values = ReadPresetValues(child, shared, context);
        if (values.size() != affectedIds.size())
            NORVANE_THROW("[CustomablePresetParam] not enough or too many values given in preset node according to "
                          "the number of affected parameter given");
        presets.push_back(std::move(values));
    });

    auto action = std::make_unique<CustomablePresetParam>(host, static_cast<uint32_t>(presetParamId),
                                                          std::move(affectedIds), std::move(presets), noRecall,
                                                          lockParamId);
    action->mClearRecallOnPresetLoad =
        XMLUtils::GetElementBoolAttribute("clear-recall-values-on-preset-loading", element, false, constants);
    return action;
}

CustomablePresetParam::CustomablePresetParam(IParamActionHost& host, uint32_t presetParamId,
                                             std::vector<uint32_t> affectedIds,
                                             std::vector<std::vector<float>> presets, bool noRecall,
                                             int32_t lockParamId)
    : mPresetParamId(presetParamId)
    , mAffectedIds(std::move(affectedIds))
    , mHost(&host)
    , mPresets(std::move(presets))
    , mNoRecall(noRecall)
    , mLockParamId(lockParamId)
{
    IParamManager& params = host.GetParamManager();
    for (const uint32_t id : mAffectedIds)
        params.AddParamListener(id, this);
    mPresetParam = &params.AddParamListener(mPresetParamId, this);
    if (mLockParamId != -1)
        params.AddParamListener(static_cast<uint32_t>(mLockParamId), this);
    if (!mPresetParam->IsDiscrete())
        NORVANE_THROW("[CustomablePresetParam] preset param must be discrete");
    mValueCount = mPresetParam->GetNbDiscreteValues();
    if (mValueCount > 0 && mPresets.size() < mValueCount - 1)
        NORVANE_THROW("[CustomablePresetParam] not enough preset nodes were given");
    mRecallValues.assign(mAffectedIds.size(), 0.0f);
}

CustomablePresetParam::~CustomablePresetParam()
{
    if (mHost == nullptr)
        return;
    IParamManager& params = mHost->GetParamManager();
    params.RemoveParamListener(mPresetParamId, this);
    if (mLockParamId != -1)
        params.RemoveParamListener(static_cast<uint32_t>(mLockParamId), this);
}

size_t CustomablePresetParam::GetPosition() const
{
    if (mValueCount == 0 || static_cast<int32_t>(mValueCount) <= 0)
        return 0;
    const float scaled = static_cast<float>(mValueCount) * ValueOf(mPresetParamId);
    if (!(scaled >= 1.0f))
        return 0;
    return std::min(static_cast<size_t>(scaled), mValueCount - 1);
}

float CustomablePresetParam::ValueOf(uint32_t paramId) const
{
    const ParamValue& value = mHost->GetParamManager().GetParamInterface(paramId).GetValue();
    return value.IsFloat() ? value.GetFloat() : 0.0f;
}

void CustomablePresetParam::TakeRecallValues()
{
    for (size_t i = 0; i < mAffectedIds.size(); ++i)
        mRecallValues[i] = ValueOf(mAffectedIds[i]);
}

void CustomablePresetParam::WriteAffected(const std::vector<float>& values, uint32_t origin)
{
    IParamManager& params = mHost->GetParamManager();
    for (size_t i = 0; i < mAffectedIds.size(); ++i)
        params.SetParamValue(origin, mAffectedIds[i], ParamValue(values[i]));
}

void CustomablePresetParam::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    (void)value;
    if (mLockParamId != -1 && paramId == static_cast<uint32_t>(mLockParamId))
        mLocked = ValueOf(paramId) >= 0.5f;

    if (IsQuietGateClosed(*mHost, origin, kSystemChanges))
    {
        if (mClearRecallOnPresetLoad)
            std::fill(mRecallValues.begin(), mRecallValues.end(), 0.0f);
        else
            TakeRecallValues();
        return;
    }
    if (IsQuietGateClosed(*mHost, origin, kUndoBusy))
        return;

    const size_t customPosition = mValueCount > 0 ? mValueCount - 1 : 0;
    if (paramId == mPresetParamId)
    {
        const size_t position = GetPosition();
        mApplying = true;
        if (!mLocked)
        {
            if (position == customPosition)
            {
                if (!mNoRecall)
                    WriteAffected(mRecallValues, origin);
            }
            else
            {
                WriteAffected(mPresets[position], origin);
            }
        }
        mApplying = false;
    }

    if (std::find(mAffectedIds.begin(), mAffectedIds.end(), paramId) != mAffectedIds.end())
    {
        if (mApplying)
            return;
        if (!mNoRecall)
            TakeRecallValues();
        if (GetPosition() != customPosition)
            mHost->GetParamManager().SetParamValue(origin, mPresetParamId, ParamValue(1.0f));
    }
}

} // namespace Norvane::WrapperLib
