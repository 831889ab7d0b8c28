#include "wrapperlib/src/Params/VstParam.h"

#include "basictools/stlutils/StringUtils.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/Params/IParamListener.h"
#include "wrapperlib/src/Params/InternalParam.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterNotifier.h"

#include "public.sdk/source/vst/vstparameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <locale>
#include <optional>
#include <string>
#include <vector>

using namespace Norvane::WrapperLib;
using Norvane::StringUtils::Utf16ToUtf8;
using Norvane::StringUtils::Utf8ToUtf16;

namespace {

std::string HostText(const Steinberg::Vst::TChar* text)
{
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(text));
}

std::string ToString(const VstParam& param, double normalised)
{
    Steinberg::Vst::String128 text;
    std::memset(text, 0xAB, sizeof(text)); // garbage the conversion must clear
    param.toString(normalised, text);
    return HostText(text);
}

std::optional<double> FromString(const VstParam& param, const std::string& text)
{
    const std::u16string text16 = Utf8ToUtf16(text);
    Steinberg::Vst::ParamValue normalised = -2.0;
    if (!param.fromString(reinterpret_cast<const Steinberg::Vst::TChar*>(text16.c_str()), normalised))
        return std::nullopt;
    return normalised;
}

struct Fixture
{
    Fixture()
    {
        mNames.mNames = {"Saw", "Square", "Triangle", "Sine"};
        mDiscrete.mName = "Wave";
        mDiscrete.mDisplayName = "Osc Wave";
        mDiscrete.mItemList = &mNames;
        mDiscrete.mHasItemList = true;
        mDiscrete.mDefaultValue.SetFloat(0.0f);
        mContinuous.mName = "Cutoff";
        mContinuous.mDisplayName = "Filter Cutoff";
        mContinuous.mUnit = "Hz";
        mContinuous.mDefaultValue.SetFloat(0.25f);
        mContinuous.mMapping = Norvane::MappingTools::MappedRange(0.0f, 200.0f, 1, 1.0f);
        mContinuous.mHostFlags = kHostFlagCanAutomate | kHostFlagBypass;
    }
    ItemList mNames;
    ParamDescriptor mDiscrete;
    ParamDescriptor mContinuous;
};

class CountingListener : public IParamListener
{
public:
    void ParamChangedNotification(uint32_t, const ParamValue&, uint32_t) override { ++mCount; }
    int mCount = 0;
};

} // namespace

TEST(VstParam, HostInfoComesFromTheDescriptor)
{
    Fixture f;
    const VstParam discrete(3, f.mDiscrete, nullptr);
    EXPECT_EQ(discrete.getInfo().id, 3u);
    EXPECT_EQ(HostText(discrete.getInfo().title), "Osc Wave");
    EXPECT_EQ(HostText(discrete.getInfo().shortTitle), "Osc Wave");
    EXPECT_EQ(discrete.getInfo().stepCount, 3);
    EXPECT_EQ(discrete.getInfo().unitId, 0);
    EXPECT_EQ(discrete.getPrecision(), 4);
    EXPECT_TRUE(discrete.IsDiscrete());
    EXPECT_EQ(discrete.GetNbDiscreteValues(), 4u);

    const VstParam continuous(1000007, f.mContinuous, nullptr);
    EXPECT_EQ(continuous.getInfo().stepCount, 0);
    EXPECT_EQ(continuous.getInfo().flags, static_cast<Steinberg::int32>(kHostFlagCanAutomate | kHostFlagBypass));
    EXPECT_DOUBLE_EQ(continuous.getInfo().defaultNormalizedValue, 0.25);
    EXPECT_DOUBLE_EQ(continuous.getNormalized(), 0.25);
    EXPECT_EQ(continuous.GetValue(), ParamValue(0.25f));
    EXPECT_EQ(HostText(continuous.getInfo().units), "Hz");

    // A long title is cut to the 127 units a host string holds.
    f.mContinuous.mDisplayName = std::string(200, 'x');
    const VstParam longTitle(1, f.mContinuous, nullptr);
    EXPECT_EQ(HostText(longTitle.getInfo().title), std::string(127, 'x'));
}

TEST(VstParam, DataDefaultGivesZeroWithTheDataError)
{
    Fixture f;
    Norvane::testing::LogCapture log;
    f.mContinuous.mDefaultValue.SetData("abcd", 4);
    const VstParam param(1, f.mContinuous, nullptr);
    EXPECT_EQ(param.GetValue(), ParamValue(0.0f));
    EXPECT_EQ(param.GetDefaultNormalizedValue(), 0.0f);
    EXPECT_TRUE(log.Contains("GetFloat called on a ParamValue containing data."));

    // An internal parameter keeps the block as its value.
    const InternalParam internal(kInternalParamIdBit | 1, f.mContinuous, nullptr);
    EXPECT_EQ(internal.GetValue(), ParamValue("abcd", 4));
    EXPECT_EQ(internal.GetDefaultNormalizedValue(), 0.0f);
}

TEST(VstParam, HostUnitsShortenTheTwoTimeUnits)
{
    struct Case
    {
        const char* mUnit;
        const char* mShown;
    };
    for (const Case& c : {Case{"ms-s", "ms"}, Case{"ms-s auto", "ms"}, Case{"s-ms", "s"}, Case{"s-msx", "s"},
                          Case{"ms", "ms"}, Case{"dB", "dB"}, Case{"", ""}})
    {
        Fixture f;
        f.mContinuous.mUnit = c.mUnit;
        VstParam param(1, f.mContinuous, nullptr);
        EXPECT_EQ(HostText(param.getInfo().units), c.mShown) << c.mUnit;
        EXPECT_EQ(param.GetUnit(), c.mUnit);
        param.SetUnit(c.mUnit);
        EXPECT_EQ(HostText(param.getInfo().units), c.mShown) << c.mUnit;
    }
}

TEST(VstParam, DiscreteToStringShowsTheValueName)
{
    Fixture f;
    const VstParam param(1, f.mDiscrete, nullptr);
    EXPECT_EQ(ToString(param, 0.0), "Saw");
    EXPECT_EQ(ToString(param, 0.26), "Square");
    EXPECT_EQ(ToString(param, 0.99), "Sine");
    EXPECT_EQ(ToString(param, 1.0), "Sine");
    EXPECT_EQ(param.toPlain(1.0), 3.0);
    EXPECT_DOUBLE_EQ(param.toNormalized(2.0), 2.0 / 3.0);
}

TEST(VstParam, ContinuousToStringUsesDecimalsByMagnitude)
{
    Fixture f;
    // Linear 0..200: the plain value is 200 x normalised.
    const VstParam param(1, f.mContinuous, nullptr);
    struct Case
    {
        double mPlain;
        const char* mText;
    };
    for (const Case& c : {Case{123.4, "123"}, Case{12.34, "12.3"}, Case{1.234, "1.23"}, Case{0.1234, "0.123"},
                          Case{0.0, "0.000"}, Case{200.0, "200"}})
    {
        EXPECT_EQ(ToString(param, c.mPlain / 200.0), c.mText) << c.mPlain;
    }
}

TEST(VstParam, ContinuousToStringIgnoresTheProcessLocale)
{
    Fixture f;
    const VstParam param(1, f.mContinuous, nullptr);
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    const std::string text = ToString(param, 12.34 / 200.0);
    const std::optional<double> parsed = FromString(param, "12.5");
    std::locale::global(previous);
    EXPECT_EQ(text, "12.3");
    ASSERT_TRUE(parsed);
    EXPECT_NEAR(*parsed, 12.5 / 200.0, 1e-6);
}

TEST(VstParam, DiscreteFromStringAcceptsNamesAndIndices)
{
    Fixture f;
    const VstParam param(1, f.mDiscrete, nullptr);
    struct Case
    {
        const char* mText;
        std::optional<double> mNormalised;
    };
    const std::vector<Case> cases = {
        {"Saw", 0.0},
        {"Triangle", 2.0 / 3.0},
        {"Sine", 1.0},
        {"0", 0.0},
        {"3", 1.0},
        {"1", 1.0 / 3.0},
        {"4", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"sine", std::nullopt},
        {"Sin", std::nullopt},
        {"abc", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases)
    {
        const std::optional<double> result = FromString(param, c.mText);
        ASSERT_EQ(result.has_value(), c.mNormalised.has_value()) << '"' << c.mText << '"';
        if (result)
        {
            EXPECT_DOUBLE_EQ(*result, *c.mNormalised) << c.mText;
        }
    }
}

TEST(VstParam, ContinuousFromStringParsesANumber)
{
    Fixture f;
    const VstParam param(1, f.mContinuous, nullptr);
    EXPECT_NEAR(*FromString(param, "50"), 0.25, 1e-6);
    EXPECT_NEAR(*FromString(param, " 100 Hz"), 0.5, 1e-6);
    EXPECT_NEAR(*FromString(param, "+20"), 0.1, 1e-6);
    EXPECT_EQ(*FromString(param, "500"), 1.0); // clamped by the range
    EXPECT_FALSE(FromString(param, "Hz"));
    EXPECT_FALSE(FromString(param, ""));
}

TEST(VstParam, SetNameWritesTheHostTitle)
{
    Fixture f;
    VstParam param(1, f.mContinuous, nullptr);
    param.SetName("Brightness");
    EXPECT_EQ(param.GetName(), "Brightness");
    EXPECT_EQ(HostText(param.getInfo().title), "Brightness");
    EXPECT_EQ(HostText(param.getInfo().shortTitle), "Brightness");
    param.SetName("");
    EXPECT_EQ(param.GetName(), "Undefined");
    EXPECT_EQ(HostText(param.getInfo().title), "Undefined");
}

// Counts the SDK change notifications (FObject::changed without an update handler).
class ChangeCountingVstParam : public VstParam
{
public:
    using VstParam::VstParam;
    void updateDone(Steinberg::int32) override { ++mChanges; }
    int mChanges = 0;
};

TEST(VstParam, OriginsZeroAndOneDoNotTellTheHost)
{
    Fixture f;
    ParameterNotifier notifier;
    CountingListener listener;
    notifier.AddListener(1, &listener, false);
    ChangeCountingVstParam param(1, f.mContinuous, &notifier);

    for (const uint32_t origin : {0u, 1u})
    {
        param.SetValue(ParamValue(0.5f + 0.1f * origin), origin, ParamNotification::kOnChange);
        EXPECT_FLOAT_EQ(static_cast<float>(param.getNormalized()), 0.5f + 0.1f * origin);
    }
    EXPECT_EQ(param.mChanges, 0);

    param.SetValue(ParamValue(0.9f), 2, ParamNotification::kOnChange);
    EXPECT_FLOAT_EQ(static_cast<float>(param.getNormalized()), 0.9f);
    EXPECT_EQ(param.mChanges, 1);
    // The host value already matches: setNormalized reports no change.
    param.SetValue(ParamValue(0.9f), 11, ParamNotification::kAlways);
    EXPECT_EQ(param.mChanges, 1);
    EXPECT_EQ(listener.mCount, 4);
}

TEST(VstParam, SetNormalizedClampsAndReportsChanges)
{
    Fixture f;
    ChangeCountingVstParam param(1, f.mContinuous, nullptr);
    EXPECT_TRUE(param.setNormalized(1.5));
    EXPECT_EQ(param.getNormalized(), 1.0);
    EXPECT_FALSE(param.setNormalized(1.0));
    EXPECT_TRUE(param.setNormalized(-3.0));
    EXPECT_EQ(param.getNormalized(), 0.0);
    EXPECT_TRUE(param.setNormalized(0.5));
    EXPECT_TRUE(param.setNormalized(std::nan("")));
    EXPECT_EQ(param.getNormalized(), 0.0);
    EXPECT_EQ(param.mChanges, 4);
}

TEST(VstParam, CopiesAndTheHostContainerKeepTheirOwnRange)
{
    Fixture f;
    VstParam original(1, f.mContinuous, nullptr);
    VstParam copy = original;
    Norvane::MappingTools::MappedRange wide(0.0f, 1000.0f, 1, 1.0f);
    wide.SetPrecision(2);
    wide.SetFlipped(true);
    copy.SetMappedRange(wide);
    EXPECT_FLOAT_EQ(static_cast<float>(original.toPlain(0.5)), 100.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(copy.toPlain(0.25)), 750.0f);
    EXPECT_EQ(copy.GetMappedRange().GetPrecision(), 2);

    // Slot 0's parameters belong to the host's container, which releases them.
    Steinberg::Vst::ParameterContainer container;
    container.addParameter(new VstParam(0, f.mDiscrete, nullptr));
    ASSERT_EQ(container.getParameterCount(), 1);
    EXPECT_EQ(static_cast<VstParam*>(container.getParameterByIndex(0))->GetName(), "Osc Wave");
}

TEST(VstParam, ValueNamesTravelAsUtf16)
{
    Fixture f;
    f.mNames.mNames = {"S\xC3\xA4ge", "\xF0\x9F\x8E\xB9 Keys"}; // "Säge", "🎹 Keys"
    const VstParam param(1, f.mDiscrete, nullptr);
    EXPECT_EQ(ToString(param, 0.0), "S\xC3\xA4ge");
    EXPECT_EQ(ToString(param, 1.0), "\xF0\x9F\x8E\xB9 Keys");
    EXPECT_EQ(FromString(param, "\xF0\x9F\x8E\xB9 Keys"), 1.0);
    EXPECT_EQ(FromString(param, "S\xC3\xA4ge"), 0.0);
    EXPECT_FALSE(FromString(param, "Sage"));
}
