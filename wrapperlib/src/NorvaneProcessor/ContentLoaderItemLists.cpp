// ContentLoader: item lists (definitions, inline, referenced, versioned and precomputed lists).
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/stlutils/StlUtils.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"
#include "wrapperlib/src/Params/ItemList.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace Norvane::WrapperLib {

namespace {

constexpr const char* kCategory = "description";
constexpr size_t kMaxItemTextBytes = 256;

const xml_tools::Attribute* FindAttribute(const xml_tools::Node* node, std::string_view name)
{
    return node->first_attribute(name.data(), name.size());
}

std::string ValueOf(const xml_tools::Attribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

std::string_view NameOf(const xml_tools::Node* node)
{
    return std::string_view(node->name(), node->name_size());
}

bool IsElement(const xml_tools::Node* node)
{
    return node->type() == rapidxml::node_element;
}

double Evaluate(const xml_tools::Attribute* attribute, const ContentLoader::ParsingContext& context)
{
    return ArithmeticExpression::Evaluate(ValueOf(attribute), context.mNumericConstants);
}

// A whole number printed without decimals ("5", "-3"), whatever its size; also "nan" and "inf".
std::string WholeText(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.0f", value);
    return text;
}

// A float in the default stream notation: six significant digits, "1e+06" for one million.
std::string FloatText(float value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

[[noreturn]] void ThrowRangeTooLarge(const std::string& name, const std::string& count)
{
    NORVANE_THROW(name + ": item range too large (" + count + " items)");
}

// The next automatic value after a list: its last value + 1, 0 for an empty list.
int32_t ValueAfter(const ItemList& list)
{
    return list.mValues.empty() ? 0 : list.mValues.back() + 1;
}

InstrumentParamDesc& DescriptorsOf(ContentLoader::ParsingContext& context)
{
    if (!context.mDescriptors)
        NORVANE_THROW("Item lists can only be read into an instrument's descriptor set.");
    return *context.mDescriptors;
}

const ItemList& FindNamedList(const ContentLoader::ParsingContext& context, const std::string& name)
{
    const auto found = context.mItemLists.find(name);
    if (found == context.mItemLists.end())
        NORVANE_THROW("Item List " + name + " not existing");
    return *found->second;
}

// One "item" without "from": its text and its processor value.
void ReadItem(const xml_tools::Node* item, ItemList& list, const std::string& name, bool requireProcessorValues,
              int32_t nextValue)
{
    const std::string text = xml_tools::GetRequiredAttribute(item, "text");
    if (text.size() > kMaxItemTextBytes)
        NORVANE_THROW("Item too long " + text);
    list.mNames.push_back(text);

    const std::string elementName(NameOf(item));
    int32_t value = nextValue;
    const xml_tools::Attribute* processorValue = FindAttribute(item, "processorvalue");
    if (processorValue)
    {
        list.mAutomaticValues = false;
        double number = 0.0;
        try
        {
            number = stlutils::StoD(ValueOf(processorValue));
        }
        catch (const std::invalid_argument&)
        {
            number = 0.0;
        }
        catch (const std::out_of_range&)
        {
            number = std::numeric_limits<double>::infinity();
        }
        const bool isInt32 = std::trunc(number) == number && number >= std::numeric_limits<int32_t>::min() &&
                             number <= std::numeric_limits<int32_t>::max();
        if (!isInt32)
        {
            CLog::Log(kCategory, CLog::Error, "Node ", elementName, " in ", name,
                      " uses a non int discrete value, the items should be mapped to int values for the processor");
            NORVANE_THROW(name + " uses a non int discrete value, the items should be mapped to int values for the "
                                 "processor");
        }
        value = static_cast<int32_t>(number);
    }
    else if (!list.mAutomaticValues)
    {
        CLog::Log(kCategory, CLog::Error, "Node ", elementName, " in ", name,
                  " uses item without specifying the value for the processor", "\n",
                  "If you prefer to have automatic values use just never set the processor value for any of the items "
                  "and values will be starting at zero like an enumeration ");
    }
    list.mValues.push_back(value);

    if (requireProcessorValues && !list.mAutomaticValues && !processorValue)
        NORVANE_THROW("Attribute (processorvalue) required not defined");
}

// Reads the children of `node` into `list`, numbering automatic values from `nextValue`.
void ReadListChildren(xml_tools::Node* node, ContentLoader::ParsingContext& context, ItemList& list,
                      const std::string& name, bool requireProcessorValues, int32_t& nextValue)
{
    for (xml_tools::Node* child = node->first_node(); child; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        const std::string_view kind = NameOf(child);
        if (kind == "if")
        {
            ContentLoader::ReadConditional(child, context, [&](xml_tools::Node* ifElement) {
                ReadListChildren(ifElement, context, list, name, requireProcessorValues, nextValue);
            });
        }
        else if (kind == "item_list")
        {
            if (FindAttribute(child, "version"))
                NORVANE_THROW(name + ": can't have versionned item_list inside another item_list.");
            const ItemList& referenced = FindNamedList(context, xml_tools::GetRequiredAttribute(child, "name"));
            list.Append(referenced);
            nextValue = ValueAfter(list);
        }
        else if (kind == "item" && FindAttribute(child, "from"))
        {
            ContentLoader::GetPrecomputedFromToList(&list, child, name, context, nextValue);
        }
        else if (kind == "item")
        {
            ReadItem(child, list, name, requireProcessorValues, nextValue);
            ++nextValue;
        }
    }
}

} // namespace

void ContentLoader::ReadItemListDefinitions(xml_tools::Node* node, ParsingContext& context, bool clear)
{
    if (clear)
        context.mItemLists.clear();
    for (xml_tools::Node* definition = node->first_node("item_list"); definition;
         definition = definition->next_sibling("item_list"))
    {
        const std::string name = xml_tools::GetRequiredAttribute(definition, "name");
        if (context.mItemLists.count(name))
            NORVANE_THROW("Duplicated Item List name " + name);
        const ItemList& list = ReadUnversionnedItemList(definition, context, name, false);
        context.mItemLists.emplace(name, &list);
    }
}

void ContentLoader::ReadItemList(xml_tools::Node* paramElement, ParsingContext& context, ParamDescriptor& descriptor)
{
    descriptor.mHasItemList = true;
    descriptor.mItemList = nullptr;
    descriptor.mVersionedValues.clear();

    bool hasVersioned = false;
    bool hasPlain = false;
    for (const xml_tools::Node* child = paramElement->first_node(); child; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        if (NameOf(child) == "item_list" && FindAttribute(child, "version"))
            hasVersioned = true;
        else
            hasPlain = true;
    }
    if (hasVersioned && hasPlain)
        NORVANE_THROW(descriptor.mName + ": can't have versionned item_list and normal items in the same param.");

    if (hasVersioned)
    {
        for (const xml_tools::Node* child = paramElement->first_node("item_list"); child;
             child = child->next_sibling("item_list"))
            ReadVersionnedItemList(context, descriptor, child);
    }
    else
    {
        const bool transmitted = descriptor.mTransmission != ParamTransmission::NotTransmitted;
        descriptor.mItemList = &ReadUnversionnedItemList(paramElement, context, descriptor.mName, transmitted);
    }

    const size_t count = descriptor.GetItemCount();
    const xml_tools::Attribute* defaultItem = FindAttribute(paramElement, "default_item");
    if (defaultItem && count >= 1)
    {
        const double item = std::trunc(Evaluate(defaultItem, context));
        if (!(item >= 0.0 && item < static_cast<double>(count)))
            NORVANE_THROW(descriptor.mName + ": default_item " + WholeText(item) + " invalid. Parameter has " +
                          std::to_string(count) + " discrete values.");
        const float value = GetValueOfItemIndex(static_cast<size_t>(item), count);
        descriptor.mDefaultValue.SetFloat(value);
        descriptor.mResetValue = value;
    }
    else
    {
        descriptor.mDefaultValue.SetFloat(0.0f);
    }
}

void ContentLoader::ReadVersionnedItemList(ParsingContext& context, ParamDescriptor& descriptor,
                                           const xml_tools::Node* element)
{
    const ItemList& list = FindNamedList(context, xml_tools::GetRequiredAttribute(element, "name"));
    const std::string versionText = xml_tools::GetRequiredAttribute(element, "version");

    auto& entries = descriptor.mVersionedValues;
    if (entries.empty())
        entries.reserve(3);
    const stlutils::Version version =
        stlutils::ParseVersion(stlutils::ReplaceConstantNames(versionText, context.mStringConstants));
    if (!entries.empty() && !stlutils::VersionLessOrEqual(entries.back().mVersion, version))
        NORVANE_THROW("Versionned item lists must be ordered by version number");

    VersionedValueEntry entry;
    entry.mVersion = version;
    entry.mItemList = &list;
    entries.push_back(std::move(entry));
    descriptor.mItemList = &list;
}

const ItemList& ContentLoader::ReadUnversionnedItemList(xml_tools::Node* node, ParsingContext& context,
                                                        const std::string& name, bool requireProcessorValues)
{
    size_t childCount = 0;
    xml_tools::Node* onlyChild = nullptr;
    for (xml_tools::Node* child = node->first_node(); child; child = child->next_sibling())
        if (IsElement(child))
        {
            ++childCount;
            onlyChild = child;
        }

    if (childCount == 1 && NameOf(onlyChild) == "item_list")
        return FindNamedList(context, xml_tools::GetRequiredAttribute(onlyChild, "name"));
    if (childCount == 1 && FindAttribute(onlyChild, "from"))
    {
        int32_t nextValue = 0;
        return GetPrecomputedFromToList(nullptr, onlyChild, name, context, nextValue);
    }

    ItemList& list = DescriptorsOf(context).AddValueList();
    list.mNames.reserve(childCount);
    list.mValues.reserve(childCount);
    int32_t nextValue = 0;
    ReadListChildren(node, context, list, name, requireProcessorValues, nextValue);
    return list;
}

const ItemList& ContentLoader::GetPrecomputedFromToList(ItemList* target, const xml_tools::Node* element,
                                                        const std::string& name, ParsingContext& context,
                                                        int32_t& nextValue)
{
    const xml_tools::Attribute* from = FindAttribute(element, "from");
    const xml_tools::Attribute* to = FindAttribute(element, "to");
    const xml_tools::Attribute* text = FindAttribute(element, "text");
    const xml_tools::Attribute* nb = FindAttribute(element, "nb");
    const xml_tools::Attribute* step = FindAttribute(element, "step");
    if (!from)
        NORVANE_THROW("Internal error in GetPrecomputedFromToList.");
    if (to && nb)
        NORVANE_THROW(name + ": 'to' and 'nb' are mutually exclusive.");
    if (to && step)
        NORVANE_THROW(name + ": 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.");

    const std::string prefix = text ? ValueOf(text) : std::string();
    std::string key;
    int32_t first = 0;
    int32_t last = 0;
    float start = 0.0f;
    double stepValue = 1.0;
    uint64_t count = 0;
    bool integral = false;
    if (to)
    {
        const double firstValue = std::trunc(Evaluate(from, context));
        const double lastValue = std::trunc(Evaluate(to, context));
        const double itemCount = std::fabs(lastValue - firstValue) + 1.0;
        if (!(itemCount <= static_cast<double>(kMaxPrecomputedItems)))
            ThrowRangeTooLarge(name, WholeText(itemCount));
        // Within the limit, both bounds are 32-bit once one is (checked here).
        if (!(firstValue >= std::numeric_limits<int32_t>::min() && firstValue <= std::numeric_limits<int32_t>::max() &&
              lastValue >= std::numeric_limits<int32_t>::min() && lastValue <= std::numeric_limits<int32_t>::max()))
            ThrowRangeTooLarge(name, WholeText(itemCount));
        first = static_cast<int32_t>(firstValue);
        last = static_cast<int32_t>(lastValue);
        key = "__From" + std::to_string(first) + "_To" + std::to_string(last);
    }
    else if (nb)
    {
        start = static_cast<float>(Evaluate(from, context));
        stepValue = step ? Evaluate(step, context) : 1.0;
        const double itemCount = std::trunc(Evaluate(nb, context));
        if (!(itemCount >= 0.0 && itemCount <= static_cast<double>(kMaxPrecomputedItems)))
            ThrowRangeTooLarge(name, WholeText(itemCount));
        count = static_cast<uint64_t>(itemCount);
        integral = std::trunc(start) == start && std::trunc(stepValue) == stepValue;
        if (integral)
            key = "__From" + WholeText(start) + "_Step" + WholeText(stepValue) + "_Nb" + std::to_string(count);
        else
            key = "__From" + Norvane::stlutils::FixedText(start) + "_Step" + Norvane::stlutils::FixedText(stepValue) + "_Nb" + std::to_string(count);
    }
    if (!prefix.empty())
        key += "_" + prefix;

    if (const auto cached = context.mItemLists.find(key); cached != context.mItemLists.end())
    {
        if (!target)
        {
            nextValue = ValueAfter(*cached->second);
            return *cached->second;
        }
        target->Append(*cached->second);
        nextValue = ValueAfter(*target);
        return *target;
    }
    if (!to && !nb)
        NORVANE_THROW(name + ": 'from' requires 'to' or 'nb'.");

    int32_t value = nextValue;
    if (const xml_tools::Attribute* firstProcessorValue = FindAttribute(element, "first-processor-value"))
    {
        try
        {
            value = stlutils::StoI(ValueOf(firstProcessorValue));
        }
        catch (const std::invalid_argument&)
        {
            value = 0;
        }
    }

    const int64_t itemCount = to ? std::abs(static_cast<int64_t>(last) - first) + 1 : static_cast<int64_t>(count);
    if (itemCount > 0 && static_cast<int64_t>(value) + itemCount - 1 > std::numeric_limits<int32_t>::max())
        NORVANE_THROW(name + ": processor values of the range exceed the 32-bit range.");

    ItemList* list = target;
    if (!list)
    {
        // Only stand-alone ranges are cached; a range inside a larger list is generated into it.
        list = &DescriptorsOf(context).AddValueList();
        context.mItemLists.emplace(key, list);
    }

    if (to)
    {
        const int32_t direction = last >= first ? 1 : -1;
        for (int64_t j = first;; j += direction)
        {
            list->mNames.push_back(prefix + std::to_string(j));
            list->mValues.push_back(value++);
            if (j == last)
                break;
        }
    }
    else
    {
        double x = start;
        for (uint64_t index = 0; index < count; ++index)
        {
            list->mNames.push_back(prefix + FloatText(static_cast<float>(integral ? std::trunc(x) : x)));
            list->mValues.push_back(value++);
            x += stepValue;
        }
    }
    nextValue = value;
    return *list;
}

} // namespace Norvane::WrapperLib
