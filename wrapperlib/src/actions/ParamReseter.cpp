#include "wrapperlib/src/actions/ParamReseter.h"

#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ItemList.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/actions/QuietGate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Norvane::WrapperLib {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;
namespace DeclarativeUI = JuceNorvaneLib::DeclarativeUI;
using DeclarativeUI::SShared;

namespace {

bool HasAttribute(const xml_tools::Node& element, const char* name)
{
    return element.first_attribute(name) != nullptr;
}

std::string AttributeText(const xml_tools::Node& element, const char* name)
{
    const xml_tools::Attribute* attribute = element.first_attribute(name);
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

float ReadFloatValue(const xml_tools::Node& param, const ParamDescriptor& descriptor, const SShared& shared)
{
    const auto& constants = shared.GetDoubleConstants();
    const bool hasNorm = HasAttribute(param, "defaultvalnorm");
    const bool hasMapped = HasAttribute(param, "defaultvalmapped");
    const bool hasItem = HasAttribute(param, "default_item");
    if (int(hasNorm) + int(hasMapped) + int(hasItem) > 1)
        NORVANE_THROW("[ParamReseter] param " + descriptor.mName +
                      ": \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are exclusive.");
    if (hasNorm)
        return XMLUtils::GetBoundedAttribute<float>("defaultvalnorm", &param, nullptr, 0.0f, constants,
                                                    std::numeric_limits<float>::max());
    if (hasMapped)
        return descriptor.mMapping.MapInverse(XMLUtils::GetBoundedAttribute<float>(
            "defaultvalmapped", &param, nullptr, 0.0f, constants, std::numeric_limits<float>::max()));
    if (hasItem)
    {
        const int item = XMLUtils::GetBoundedAttribute<int>("default_item", &param, nullptr, 0, constants,
                                                            std::numeric_limits<int>::max());
        const size_t count = descriptor.GetItemCount();
        if (item < 0 || static_cast<size_t>(item) >= count)
            NORVANE_THROW("[ParamReseter] " + descriptor.mName + ": default_item " + std::to_string(item) +
                          " invalid. Parameter has " + std::to_string(count) + " discrete values.");
        return GetValueOfItemIndex(static_cast<size_t>(item), count);
    }
    return descriptor.mResetValue;
}

std::vector<uint8_t> ReadDataValue(const xml_tools::Node& param, const ParamDescriptor& descriptor)
{
    if (!HasAttribute(param, "datainitval"))
        NORVANE_THROW("[ParamReseter] When using data, you must provide a data reset value.");
    const std::string text = AttributeText(param, "datainitval");
    const std::string type = HasAttribute(param, "datainitype") ? AttributeText(param, "datainitype") : "float";
    std::vector<uint8_t> bytes(descriptor.mDefaultValue.GetSize(), 0);

    if (type == "float")
    {
        if (bytes.size() % 4 != 0)
            NORVANE_THROW("When using datainitval, the datasize should be a multiple of " + std::to_string(4));
        const float value = stlutils::StoF(text);
        for (size_t offset = 0; offset < bytes.size(); offset += 4)
            std::memcpy(bytes.data() + offset, &value, 4);
    }
    else if (type == "byte")
    {
        const int value = stlutils::StoI(text);
        if (value < 0 || value > 255)
            NORVANE_THROW("byte datainitval must be between 0 and 255.");
        std::fill(bytes.begin(), bytes.end(), static_cast<uint8_t>(value));
    }
    else if (type == "bytes")
    {
        std::vector<std::string> pieces;
        stlutils::Split(text, pieces, ",", false);
        if (pieces.size() != bytes.size())
            NORVANE_THROW("bytes datainitval : you need to provide as many values as there are bytes in the data. "
                          "Expected `" +
                          std::to_string(bytes.size()) + "` but found `" + std::to_string(pieces.size()) + "`");
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            const int value = stlutils::StoI(pieces[i]);
            if (value < 0 || value > 255)
                NORVANE_THROW("bytes datainitval must be between 0 and 255 (received token `" + pieces[i] +
                              "` at index " + std::to_string(i) + ")");
            bytes[i] = static_cast<uint8_t>(value);
        }
    }
    return bytes;
}

// Reads the "param" children of a "child" or "all" element into the lists.
void ReadParams(xml_tools::Node& group, const ParamIdResolverFunction& resolver, IParamManager& params,
                SShared& shared, std::vector<ParamReseter::FloatEntry>& floats,
                std::vector<ParamReseter::DataEntry>& data)
{
    DeclarativeUI::ExpandTemplatesWithCallback(
        group, shared, "param",
        [&](xml_tools::Node& param) {
            const bool hasName = HasAttribute(param, "name");
            const bool hasFirst = HasAttribute(param, "first");
            const bool hasNb = HasAttribute(param, "nb");
            if (hasName == (hasFirst || hasNb) || (!hasName && !(hasFirst && hasNb)))
                NORVANE_THROW("[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" and "
                              "\"nb\" attributes.");
            std::vector<uint32_t> ids;
            if (hasName)
            {
                ids.push_back(static_cast<uint32_t>(
                    resolver(shared.GetStringAttribute("name", &param, nullptr, ""))));
            }
            else
            {
                const auto first = static_cast<uint32_t>(
                    resolver(shared.GetStringAttribute("first", &param, nullptr, "")));
                const int count = XMLUtils::GetBoundedAttribute<int>(
                    "nb", &param, nullptr, 0, shared.GetDoubleConstants(), std::numeric_limits<int>::max());
                for (int i = 0; i < count; ++i)
                    ids.push_back(first + static_cast<uint32_t>(i));
            }
            for (const uint32_t id : ids)
            {
                const ParamDescriptor& descriptor = params.GetDescriptor(id);
                if (descriptor.mDefaultValue.IsFloat())
                    floats.push_back({id, ReadFloatValue(param, descriptor, shared)});
                else
                    data.push_back({id, ReadDataValue(param, descriptor)});
            }
        },
        DeclarativeUI::kExpandForActions);
}

} // namespace

std::unique_ptr<ParamReseter> ParamReseter::Create(xml_tools::Node& element, const std::string& tagName,
                                                   const ParamIdResolverFunction& resolver, IParamActionHost& host,
                                                   SShared& shared)
{
    const std::string sourceName = shared.GetRequiredAttribute("src", &element, nullptr, tagName);
    const int32_t triggerId = resolver(sourceName);
    if (triggerId == -1)
        NORVANE_THROW("[ParamReseter] master param not found");

    std::unique_ptr<ParamReseter> reseter(new ParamReseter(host));
    reseter->mTriggerId = static_cast<uint32_t>(triggerId);
    if (HasAttribute(element, "bypass-param"))
        reseter->mBypassId =
            resolver(shared.GetStringAttribute("bypass-param", &element, nullptr, ""));

    IParamManager& params = host.GetParamManager();
    const ParamDescriptor& trigger = params.GetDescriptor(reseter->mTriggerId);
    if (!trigger.mHasItemList)
        NORVANE_THROW("[ParamReseter] SrcParam must be discrete: " + trigger.mName + " [" + tagName + "]");
    const std::vector<std::string> noNames;
    const std::vector<std::string>& valueNames = trigger.mItemList ? trigger.mItemList->mNames : noNames;

    DeclarativeUI::ExpandTemplatesWithCallback(
        element, shared, "",
        [&](xml_tools::Node& child) {
            const std::string kind(child.name(), child.name_size());
            if (kind == "child")
            {
                const std::string name = shared.GetRequiredAttribute("name", &child, nullptr, tagName);
                if (std::find(valueNames.begin(), valueNames.end(), name) == valueNames.end())
                    NORVANE_THROW("[ParamReseter] Child name:  " + name + " not in params names.");
                ItemReset& item = reseter->mItemResets.emplace_back();
                item.mItemName = name;
                ReadParams(child, resolver, params, shared, item.mFloats, item.mData);
            }
            else if (kind == "all")
            {
                ReadParams(child, resolver, params, shared, reseter->mCommonFloats, reseter->mCommonData);
            }
            else
            {
                NORVANE_THROW("[ParamReseter] Unknown node " + kind);
            }
        },
        DeclarativeUI::kExpandForActions);

    if (reseter->mItemResets.size() != valueNames.size())
        NORVANE_THROW("[ParamReseter] Number of child:  " + std::to_string(reseter->mItemResets.size()) +
                      " != Numbers of param values: " + std::to_string(valueNames.size()));

    params.AddParamListener(reseter->mTriggerId, reseter.get());
    if (reseter->mBypassId != -1)
        params.AddParamListener(static_cast<uint32_t>(reseter->mBypassId), reseter.get());
    reseter->mBypassOnUndoRedo =
        XMLUtils::GetElementBoolAttribute("bypass-on-undo-redo", element, false, shared.GetDoubleConstants());
    return reseter;
}

ParamReseter::ParamReseter(IParamActionHost& host)
    : mHost(host)
{
}

void ParamReseter::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    const float floatValue = value.IsFloat() ? value.GetFloat() : 0.0f;
    if (mBypassId != -1 && paramId == static_cast<uint32_t>(mBypassId))
    {
        mBypassed = floatValue >= 0.5f;
        return;
    }
    const bool quiet = mBypassed || IsQuietGateClosed(mHost, origin, kSystemChanges) ||
                       (mBypassOnUndoRedo && IsQuietGateClosed(mHost, origin, kUndoBusy));
    if (paramId != mTriggerId)
        return;
    if (quiet)
    {
        mLastValue = floatValue;
        return;
    }
    // A NaN on either side counts as no move.
    if (value.IsFloat() && !(floatValue < mLastValue || floatValue > mLastValue))
        return;
    mLastValue = floatValue;
    Reset(floatValue, origin);
}

void ParamReseter::Reset(float value, uint32_t origin)
{
    const ParamDescriptor& trigger = mHost.GetParamManager().GetDescriptor(mTriggerId);
    const size_t count = trigger.GetItemCount();
    if (!mItemResets.empty() && count > 0)
    {
        const std::string& itemName = trigger.mItemList->mNames[GetItemIndexOfValue(value, count)];
        const auto item = std::find_if(mItemResets.begin(), mItemResets.end(),
                                       [&](const ItemReset& reset) { return reset.mItemName == itemName; });
        if (item != mItemResets.end())
            Write(origin, item->mFloats, item->mData);
    }
    Write(origin, mCommonFloats, mCommonData);
}

void ParamReseter::Write(uint32_t origin, const std::vector<FloatEntry>& floats, const std::vector<DataEntry>& data)
{
    IParamManager& params = mHost.GetParamManager();
    for (const FloatEntry& entry : floats)
        params.SetParamValue(origin, entry.mParamId, ParamValue(entry.mValue));
    for (const DataEntry& entry : data)
        params.SetParamValue(origin, entry.mParamId, ParamValue(entry.mBytes.data(), entry.mBytes.size()));
}

} // namespace Norvane::WrapperLib
