#include "basictools/math/mapping/PotardMappingFactory.h"

#include "basictools/math/mapping/PotardMappings.h"
#include "basictools/stlutils/CException.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace Norvane::MappingTools {

namespace {

// The fixed audio-taper curve of type 8.
constexpr float kPotASteepness = 4.429489f;
constexpr float kPotAScale = 0.012064393f;

// A float at the start of `text` in the C locale: leading blanks allowed, trailing text ignored.
// Empty when the text does not begin with a number or the number is out of float range.
std::optional<float> ReadLeadingFloat(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
        ++start;
    if (start + 1 < text.size() && text[start] == '+' && text[start + 1] != '-' && text[start + 1] != '+')
        ++start;
    float value = 0.0f;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first)
        return std::nullopt;
    return value;
}

[[noreturn]] void ThrowNotWellFormed(std::string_view description)
{
    NORVANE_THROW("Not well formed mapping tag " + std::string(description) +
                  " - Expected: Type(Order,Center), where order is a float and type can be "
                  "X,InvX,Exp,BipolarExp,BipolarX");
}

float ReadParameter(std::string_view text, std::string_view description)
{
    const std::optional<float> value = ReadLeadingFloat(text);
    if (!value)
        ThrowNotWellFormed(description);
    return *value;
}

} // namespace

void CreatePotardMappingOfType(PotardMappingHolder& holder, unsigned type, float order, float center)
{
    switch (type)
    {
    case 0:
    case 1: holder.StoreMapping(kLinearMappingKind, LinearPotardMapping()); break;
    case 2: holder.StoreMapping(kPolynomialMappingKind, PolynomialPotardMapping(order)); break;
    case 3: holder.StoreMapping(kInvPolynomialMappingKind, InvPolynomialPotardMapping(order)); break;
    case 4: holder.StoreMapping(kExponentialMappingKind, ExponentialPotardMapping(order)); break;
    case 5: holder.StoreMapping(kBipolarExpMappingKind, BipolarExpPotardMapping(order)); break;
    case 6: holder.StoreMapping(kBipolarPolynomialMappingKind, BipolarPolynomialPotardMapping(order)); break;
    case 7:
        holder.StoreMapping(kBipolarVariableCenterInvPowMappingKind,
                            BipolarVariableCenterInvPowPotardMapping(order, center));
        break;
    case 8:
        holder.StoreMapping(kExponentialMappingKind, ExponentialPotardMapping(kPotASteepness, kPotAScale));
        break;
    case 9: holder.StoreMapping(kEnveloppeTimeMappingKind, EnveloppeTimeMapping()); break;
    case 10: holder.StoreMapping(kMixerTimeMappingKind, MixerTimeMapping()); break;
    case 11: holder.StoreMapping(kVuMeterMappingKind, VuMeterMapping()); break;
    case 12: holder.StoreMapping(kHarmonicMappingKind, HarmonicMapping(order)); break;
    case 13: holder.StoreMapping(kReverseMappingKind, ReversePotardMapping()); break;
    case 14: holder.StoreMapping(kPiecewiseLinearMappingKind, PiecewiseLinearPotardMapping(order)); break;
    case 15:
    {
        // Built before the holder is touched, so a range error leaves the holder as it was.
        const InversePotardMapping inverse(order, center);
        holder.StoreMapping(kInverseMappingKind, inverse);
        break;
    }
    case 16: holder.StoreMapping(kSemiToneToFreqMappingKind, SemiToneToFreqMapping(order, center)); break;
    default: NORVANE_THROW("Potard Mapping not found.");
    }
}

void CreatePotardMapping(PotardMappingHolder& holder, std::string_view description)
{
    const size_t open = description.rfind('(');
    const std::string_view name = open == std::string_view::npos ? description : description.substr(0, open);

    // These take no parameters, so whatever is in brackets is not read.
    static constexpr std::array<std::pair<std::string_view, unsigned>, 4> kFixedCurves = {{
        {"PotA", 8},
        {"EnveloppeTime", 9},
        {"MixerTime", 10},
        {"VuMeter", 11},
    }};
    for (const auto& [fixedName, type] : kFixedCurves)
    {
        if (name == fixedName)
        {
            CreatePotardMappingOfType(holder, type, 1.0f, 0.5f);
            return;
        }
    }

    float order = 1.0f;
    float center = 0.5f;
    if (open != std::string_view::npos)
    {
        // Everything after the "(" except the last character, the closing bracket.
        const std::string_view inner =
            open + 1 < description.size() ? description.substr(open + 1, description.size() - open - 2) : "";
        const size_t comma = inner.rfind(',');
        if (comma == std::string_view::npos)
        {
            order = ReadParameter(inner, description);
        }
        else
        {
            order = ReadParameter(inner.substr(0, comma), description);
            center = ReadParameter(inner.substr(comma + 1), description);
        }
    }

    static constexpr std::array<std::pair<std::string_view, unsigned>, 12> kParametricCurves = {{
        {"linear", 1},
        {"reverse", 13},
        {"X", 2},
        {"InvX", 3},
        {"Exp", 4},
        {"BipolarExp", 5},
        {"BipolarX", 6},
        {"BipolarVariableCenterInvPow", 7},
        {"Harmonic", 12},
        {"PiecewiseLinear", 14},
        {"Inverse", 15},
        {"StToFreq", 16},
    }};
    for (const auto& [curveName, type] : kParametricCurves)
    {
        if (name == curveName)
        {
            CreatePotardMappingOfType(holder, type, order, center);
            return;
        }
    }
    NORVANE_THROW("Potard Mapping not found " + std::string(description));
}

} // namespace Norvane::MappingTools
