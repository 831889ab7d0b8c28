#include "wrapperlib/src/Params/VstParam.h"

#include "basictools/stlutils/StringUtils.h"
#include "wrapperlib/src/Params/ItemList.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Norvane::WrapperLib {

namespace {

using Steinberg::Vst::String128;
using Steinberg::Vst::TChar;

// String128 holds 127 units and the terminating zero.
constexpr size_t kMaxHostTextUnits = 127;

// Writes UTF-8 `text` into a host string of 128 units, cut at 127 units (never inside a
// surrogate pair) and terminated.
void WriteHostText(std::string_view text, String128 destination)
{
    std::u16string utf16 = StringUtils::Utf8ToUtf16(text);
    if (utf16.size() > kMaxHostTextUnits)
    {
        utf16.resize(kMaxHostTextUnits);
        if (utf16.back() >= 0xD800 && utf16.back() <= 0xDBFF)
            utf16.pop_back();
    }
    std::copy(utf16.begin(), utf16.end(), destination);
    destination[utf16.size()] = 0;
}

std::u16string_view HostTextView(const TChar* text)
{
    return text != nullptr ? std::u16string_view(reinterpret_cast<const char16_t*>(text)) : std::u16string_view();
}

// A sign and digits at the start of `text` after blanks, as scanf reads numbers: the rest of the
// text is not looked at.
std::string_view SkipBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\n\r\f\v");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

} // namespace

void CopyMappedRangeSettings(MappingTools::MappedRange& destination, const MappingTools::MappedRange& source)
{
    destination.CopyByKind(source);
    destination.SetRange(source.GetMin(), source.GetMax());
    destination.SetPrecision(source.GetPrecision());
    destination.SetPrecisionFineTune(source.GetPrecisionFineTune());
    destination.SetFlipped(source.IsFlipped());
}

std::string_view GetHostUnit(std::string_view unit)
{
    if (unit.starts_with("s-ms"))
        return "s";
    if (unit.starts_with("ms-s"))
        return "ms";
    return unit;
}

VstParam::VstParam(uint32_t id, const ParamDescriptor& descriptor, ParameterNotifier* notifier)
    : BaseParameter(id, descriptor.mDisplayName, descriptor.mUnit,
                    descriptor.mItemList != nullptr ? &descriptor.mItemList->mNames : nullptr, notifier, ParamValue(),
                    0.0f, descriptor.mHasItemList)
    , mMappedRange(descriptor.mMapping)
{
    // A data default gives 0, after GetFloat's error line: a host parameter has no data value.
    mDefaultNormalizedValue = descriptor.mDefaultValue.GetFloat();
    mValue.SetFloat(mDefaultNormalizedValue);

    info = {};
    info.id = id;
    WriteHostText(mName, info.title);
    WriteHostText(mName, info.shortTitle);
    WriteHostText(GetHostUnit(mUnit), info.units);
    const size_t nameCount = GetValueNames().size();
    info.stepCount = nameCount > 0 ? static_cast<Steinberg::int32>(nameCount - 1) : 0;
    info.defaultNormalizedValue = mDefaultNormalizedValue;
    info.flags = static_cast<Steinberg::int32>(descriptor.mHostFlags);
    info.unitId = 0;
    valueNormalized = mDefaultNormalizedValue;
    precision = 4;
}

VstParam::VstParam(const VstParam& other)
    : Parameter(other)
    , BaseParameter(other)
    , mMappedRange(other.mMappedRange)
{
}

VstParam::~VstParam() = default;

void VstParam::SetUnit(const std::string& unit)
{
    BaseParameter::SetUnit(unit);
    WriteHostText(GetHostUnit(unit), info.units);
}

void VstParam::SetName(const std::string& name)
{
    mName = name.empty() ? std::string("Undefined") : name;
    WriteHostText(mName, info.title);
    WriteHostText(mName, info.shortTitle);
}

void VstParam::OnValueSet(const ParamValue& value, uint32_t origin)
{
    if (origin == 0 || origin == 1)
        valueNormalized = value.GetFloat();
    else
        setNormalized(value.GetFloat());
}

bool VstParam::setNormalized(Steinberg::Vst::ParamValue value)
{
    value = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    if (value == valueNormalized)
        return false;
    valueNormalized = value;
    changed();
    return true;
}

void VstParam::toString(Steinberg::Vst::ParamValue normalised, String128 string) const
{
    std::memset(string, 0, sizeof(String128));
    const double plain = toPlain(normalised);
    if (IsDiscrete())
    {
        const std::vector<std::string>& names = GetValueNames();
        const auto index = static_cast<size_t>(plain);
        if (index < names.size())
            WriteHostText(names[index], string);
        return;
    }

    const double magnitude = std::fabs(plain);
    const int decimals = magnitude >= 100.0 ? 0 : magnitude >= 10.0 ? 1 : magnitude >= 1.0 ? 2 : 3;
    // to_chars prints like "%.*lf" in the C locale, whatever the process locale is.
    char buffer[kMaxHostTextUnits + 1];
    const auto result = std::to_chars(buffer, buffer + kMaxHostTextUnits, plain, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return;
    WriteHostText(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), string);
}

bool VstParam::fromString(const TChar* string, Steinberg::Vst::ParamValue& normalised) const
{
    const std::u16string_view text16 = HostTextView(string);
    if (!IsDiscrete())
    {
        const std::string text = StringUtils::Utf16ToUtf8(text16);
        std::string_view number = SkipBlanks(text);
        if (number.starts_with('+'))
            number.remove_prefix(1);
        double plain = 0.0;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), plain);
        if (result.ec != std::errc() || result.ptr == number.data())
            return false;
        normalised = toNormalized(plain);
        return true;
    }

    if (text16.empty())
        return false;
    const std::vector<std::string>& names = GetValueNames();
    const auto stepCount = static_cast<size_t>(std::max<Steinberg::int32>(info.stepCount, 0));
    for (size_t i = 0; i <= stepCount && i < names.size(); ++i)
    {
        if (StringUtils::Utf8ToUtf16(names[i]) == text16)
        {
            normalised = toNormalized(static_cast<double>(i));
            return true;
        }
    }

    // A 64-bit decimal index. A negative index is refused like one above the step count: it has
    // no value name and would give the host a normalised value below 0.
    const std::string text = StringUtils::Utf16ToUtf8(text16);
    std::string_view number = SkipBlanks(text);
    if (number.starts_with('+'))
        number.remove_prefix(1);
    int64_t index = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), index);
    if (result.ec != std::errc() || index < 0 || static_cast<uint64_t>(index) > stepCount)
        return false;
    normalised = toNormalized(static_cast<double>(index));
    return true;
}

Steinberg::Vst::ParamValue VstParam::toPlain(Steinberg::Vst::ParamValue normalised) const
{
    if (IsDiscrete())
        return static_cast<double>(GetItemIndexOfValue(static_cast<float>(normalised), GetValueNames().size()));
    return mMappedRange.MapForward(static_cast<float>(normalised));
}

Steinberg::Vst::ParamValue VstParam::toNormalized(Steinberg::Vst::ParamValue plain) const
{
    if (IsDiscrete())
    {
        const size_t count = GetValueNames().size();
        if (count < 2)
            return 0.0;
        return std::trunc(plain) / static_cast<double>(count - 1);
    }
    return mMappedRange.MapInverse(static_cast<float>(plain));
}

} // namespace Norvane::WrapperLib
