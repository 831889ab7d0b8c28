#include "wrapperlib/src/Params/ParamValueText.h"

#include "wrapperlib/src/Params/IParamManager.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Norvane::WrapperLib {

int32_t GetAutomaticPrecision(float value)
{
    const float magnitude = std::fabs(value);
    if (magnitude < 0.0005f)
        return 2;
    if (magnitude < 1.0f)
        return 3;
    if (magnitude < 10.0f)
        return 2;
    if (magnitude < 100.0f)
        return 1;
    return 0;
}

std::string FormatFloatValue(float value, int32_t precision)
{
    if (precision < 0)
        precision = GetAutomaticPrecision(value);

    // Rounded in float arithmetic, as the stored precisions were tuned against. When value x 10^p
    // leaves the float range the rounding would give inf / inf = NaN; the value is then printed as
    // it is (the printing rounds to the same decimals).
    const auto scale = static_cast<float>(std::pow(10.0, precision));
    const float scaled = value * scale;
    float rounded = std::isfinite(scaled) ? std::round(scaled) / scale : value;
    if (std::fabs(rounded) < std::numeric_limits<float>::epsilon())
        rounded = 0.0f;

    // std::to_chars prints like "%.*f" in the C locale.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), rounded, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

std::string FormatValue(const MappingTools::MappedRange& range, float plainValue, int32_t mode)
{
    if (mode == kFormatFinePrecision)
        return FormatFloatValue(plainValue, range.GetPrecisionFineTune());
    if (mode != kFormatCombined)
        return FormatFloatValue(plainValue, range.GetPrecision());

    int32_t precision = range.GetPrecision();
    int32_t finePrecision = range.GetPrecisionFineTune();
    if (precision < 0)
        precision = GetAutomaticPrecision(plainValue);
    if (finePrecision < 0)
        finePrecision = GetAutomaticPrecision(plainValue);
    if (precision >= finePrecision)
        return FormatFloatValue(plainValue, precision);

    // The extra fine decimals show only when they carry something: 1.500 -> 1.5, 1.00 -> 1.
    std::string text = FormatFloatValue(plainValue, finePrecision);
    const auto extra = static_cast<size_t>(finePrecision - precision);
    if (text.size() > extra && text.find_first_not_of('0', text.size() - extra) == std::string::npos)
    {
        text.erase(text.size() - extra);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string FormatParamValueText(const ParamDescriptor& descriptor, const ParamValue& value, bool unitWanted)
{
    std::string text;
    const size_t itemCount = descriptor.GetItemCount();
    if (itemCount > 0)
        text = descriptor.mItemList->mNames[GetItemIndexOfValue(value.GetFloat(), itemCount)];
    else
        text = FormatFloatValue(descriptor.mMapping.MapForward(value.GetFloat()), descriptor.mMapping.GetPrecision());
    if (unitWanted && !descriptor.mUnit.empty())
        text += " " + descriptor.mUnit;
    return text;
}

std::string FormatParamValueText(const IParamManager& manager, uint32_t paramId, const ParamValue& value,
                                 bool unitWanted)
{
    return FormatParamValueText(manager.GetDescriptor(paramId), value, unitWanted);
}

} // namespace Norvane::WrapperLib
