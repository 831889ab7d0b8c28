// Building curves from type numbers and from description strings, and the factory's errors.
#include "basictools/math/mapping/PotardMappingFactory.h"
#include "basictools/math/mapping/PotardMappings.h"
#include "basictools/stlutils/CException.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace Norvane::MappingTools {
namespace {

// what() of the CException thrown by `action`, or "no error".
template <typename Action>
std::string ErrorOf(Action action)
{
    try
    {
        action();
    }
    catch (const CException& error)
    {
        return error.what();
    }
    return "no error";
}

// The message part of a CException's what(), without the "(file:line)" suffix.
std::string MessageOf(const std::string& what)
{
    const size_t open = what.rfind('(');
    return open == std::string::npos ? what : what.substr(0, open);
}

PotardMappingHolder FromDescription(const std::string& description)
{
    PotardMappingHolder holder;
    CreatePotardMapping(holder, description);
    return holder;
}

struct DescriptionCase
{
    const char* description;
    PotardMappingKind kind;
    float curve;
    float secondParam;
};

class Description : public testing::TestWithParam<DescriptionCase>
{
};

TEST_P(Description, MakesTheNamedCurve)
{
    const DescriptionCase& expected = GetParam();
    const PotardMappingHolder holder = FromDescription(expected.description);
    EXPECT_EQ(holder.GetKind(), expected.kind);
    EXPECT_EQ(holder.GetMapping().GetCurve(), expected.curve);
    EXPECT_EQ(holder.GetMapping().GetSecondParam(), expected.secondParam);
}

INSTANTIATE_TEST_SUITE_P(
    AllNames, Description,
    testing::Values(DescriptionCase{"linear", kLinearMappingKind, 0.0f, 0.0f},
                    DescriptionCase{"reverse", kReverseMappingKind, 0.0f, 0.0f},
                    DescriptionCase{"X(3)", kPolynomialMappingKind, 3.0f, 0.0f},
                    DescriptionCase{"X", kPolynomialMappingKind, 1.0f, 0.0f},
                    DescriptionCase{"InvX(2.5)", kInvPolynomialMappingKind, 2.5f, 0.0f},
                    DescriptionCase{"Exp(3)", kExponentialMappingKind, 3.0f, 0.0f},
                    DescriptionCase{"BipolarExp(2)", kBipolarExpMappingKind, 2.0f, 0.0f},
                    DescriptionCase{"BipolarX(3)", kBipolarPolynomialMappingKind, 3.0f, 0.0f},
                    DescriptionCase{"BipolarVariableCenterInvPow(2,0.25)", kBipolarVariableCenterInvPowMappingKind,
                                    2.0f, 0.25f},
                    DescriptionCase{"BipolarVariableCenterInvPow(2)", kBipolarVariableCenterInvPowMappingKind, 2.0f,
                                    0.5f},
                    DescriptionCase{"PotA", kExponentialMappingKind, 4.429489f, 0.0f},
                    DescriptionCase{"PotA(5)", kExponentialMappingKind, 4.429489f, 0.0f},
                    DescriptionCase{"EnveloppeTime", kEnveloppeTimeMappingKind, 0.0f, 0.0f},
                    DescriptionCase{"MixerTime(junk", kMixerTimeMappingKind, 0.0f, 0.0f},
                    DescriptionCase{"VuMeter", kVuMeterMappingKind, 0.0f, 0.0f},
                    DescriptionCase{"Harmonic(8)", kHarmonicMappingKind, 8.0f, 0.0f},
                    DescriptionCase{"PiecewiseLinear(0.2)", kPiecewiseLinearMappingKind, 0.2f, 0.0f},
                    DescriptionCase{"Inverse(10,1000)", kInverseMappingKind, 10.0f, 1000.0f},
                    DescriptionCase{"StToFreq(8.1758,128)", kSemiToneToFreqMappingKind, 8.1758f, 128.0f},
                    // Leading blanks are allowed, trailing text is ignored.
                    DescriptionCase{"X( 2.5abc)", kPolynomialMappingKind, 2.5f, 0.0f},
                    // Order is read from the text before the last comma: "1,2" reads as 1.
                    DescriptionCase{"BipolarVariableCenterInvPow(1,2,3)", kBipolarVariableCenterInvPowMappingKind,
                                    1.0f, 3.0f}));

TEST(PotardMappingFactory, ExpDescriptionMakesTheNormalisedExponential)
{
    const PotardMappingHolder holder = FromDescription("Exp(3)");
    const auto& mapping = dynamic_cast<const ExponentialPotardMapping&>(holder.GetMapping());
    EXPECT_EQ(mapping.GetScale(), 1.0f / (std::exp(3.0f) - 1.0f));
    EXPECT_EQ(mapping.Map(0.0f), 0.0f);
    EXPECT_EQ(mapping.Map(1.0f), 1.0f);
}

TEST(PotardMappingFactory, PotAUsesItsFixedScale)
{
    const PotardMappingHolder holder = FromDescription("PotA");
    const auto& mapping = dynamic_cast<const ExponentialPotardMapping&>(holder.GetMapping());
    EXPECT_EQ(mapping.GetScale(), 0.012064393f);
    EXPECT_NEAR(mapping.Map(1.0f), 1.0f, 1e-3f);
}

TEST(PotardMappingFactory, MapsEveryTypeToItsKind)
{
    const PotardMappingKind expected[17] = {
        kLinearMappingKind,         kLinearMappingKind,          kPolynomialMappingKind,
        kInvPolynomialMappingKind,  kExponentialMappingKind,     kBipolarExpMappingKind,
        kBipolarPolynomialMappingKind, kBipolarVariableCenterInvPowMappingKind, kExponentialMappingKind,
        kEnveloppeTimeMappingKind,  kMixerTimeMappingKind,       kVuMeterMappingKind,
        kHarmonicMappingKind,       kReverseMappingKind,         kPiecewiseLinearMappingKind,
        kInverseMappingKind,        kSemiToneToFreqMappingKind,
    };
    for (unsigned type = 0; type <= 16; ++type)
    {
        PotardMappingHolder holder;
        CreatePotardMappingOfType(holder, type, 2.0f, 5.0f);
        EXPECT_EQ(holder.GetKind(), expected[type]) << "type " << type;
    }
}

TEST(PotardMappingFactory, TypeAboveSixteenIsNotFound)
{
    PotardMappingHolder holder;
    EXPECT_EQ(MessageOf(ErrorOf([&] { CreatePotardMappingOfType(holder, 17, 1.0f, 0.5f); })),
              "Potard Mapping not found.");
    EXPECT_EQ(MessageOf(ErrorOf([] { PotardMappingHolder h(0.0f, 1.0f, 99, 1.0f); })), "Potard Mapping not found.");
}

TEST(PotardMappingFactory, UnknownNameIsNotFound)
{
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription("Linear"); })), "Potard Mapping not found Linear");
    // Names are not trimmed.
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription(" Exp(2)"); })), "Potard Mapping not found  Exp(2)");
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription(""); })), "Potard Mapping not found ");
}

TEST(PotardMappingFactory, UnreadableParametersAreNotWellFormed)
{
    const std::string expected = " - Expected: Type(Order,Center), where order is a float and type can be "
                                 "X,InvX,Exp,BipolarExp,BipolarX";
    // No closing bracket: the last character is dropped, leaving nothing to read.
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription("Exp(2"); })), "Not well formed mapping tag Exp(2" + expected);
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription("Exp()"); })), "Not well formed mapping tag Exp()" + expected);
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription("X(abc)"); })), "Not well formed mapping tag X(abc)" + expected);
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription("X(1,abc)"); })),
              "Not well formed mapping tag X(1,abc)" + expected);
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription("X(1e60)"); })), "Not well formed mapping tag X(1e60)" + expected);
    // Parameters are read before the name is matched.
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription("Linear(x)"); })),
              "Not well formed mapping tag Linear(x)" + expected);
}

TEST(PotardMappingFactory, InverseRangeErrorsComeThrough)
{
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription("Inverse(-1,1)"); })),
              "Inverse Mapping range should not cross 0 value");
    EXPECT_EQ(MessageOf(ErrorOf([] { FromDescription("Inverse(5,2)"); })), "Max value must be bigger than min value");
}

TEST(PotardMappingFactory, NumbersAreReadInTheCLocale)
{
    // A locale with a decimal comma must not change how "2.5" reads; skip when none is installed.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    const PotardMappingHolder holder = FromDescription("X(2.5)");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(holder.GetMapping().GetCurve(), 2.5f);
}

} // namespace
} // namespace Norvane::MappingTools
