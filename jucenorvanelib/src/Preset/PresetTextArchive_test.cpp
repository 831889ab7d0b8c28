#include "jucenorvanelib/src/Preset/PresetTextArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

using namespace Norvane::JuceNorvaneLib;

namespace {

// A numpunct that writes decimal commas and groups thousands, as some user locales do.
class CommaNumpunct : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class ScopedGlobalLocale
{
public:
    explicit ScopedGlobalLocale(const std::locale& locale) : mPrevious(std::locale::global(locale)) {}
    ~ScopedGlobalLocale() { std::locale::global(mPrevious); }

private:
    std::locale mPrevious;
};

std::string WrittenFloat(float value)
{
    std::ostringstream stream;
    {
        PresetTextOArchive archive(stream);
        archive.WriteFloat(value);
    }
    const std::string text = stream.str();
    const std::string header = "22 serialization::archive 10 ";
    EXPECT_EQ(text.substr(0, header.size()), header);
    EXPECT_EQ(text.back(), '\n');
    return text.substr(header.size(), text.size() - header.size() - 1);
}

float ReadFloat(const std::string& token)
{
    std::istringstream stream("22 serialization::archive 10 " + token);
    PresetTextIArchive archive(stream);
    return archive.ReadFloat();
}

std::string ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const PresetArchiveError& error)
    {
        return error.what();
    }
    return "no error";
}

struct FloatCase
{
    float value;
    const char* text;
};

const FloatCase kFloatCases[] = {
    {0.5f, "0.5"},
    {0.3f, "0.30000001"},
    {1e-5f, "9.9999997e-06"},
    {123456789.0f, "1.2345679e+08"},
    {-0.0f, "-0"},
    {12345678.0f, "12345678"},
    {0.0001f, "9.9999997e-05"},
    {-2.75f, "-2.75"},
    {1e-40f, "9.9999461e-41"}, // subnormal
    {3.4028235e38f, "3.4028235e+38"},
};

void CheckFloatCases()
{
    for (const FloatCase& c : kFloatCases)
    {
        EXPECT_EQ(WrittenFloat(c.value), c.text) << c.text;
        const float back = ReadFloat(c.text);
        EXPECT_EQ(back, c.value) << c.text;
        EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.text;
    }
}

} // namespace

TEST(PresetTextArchive, FloatsCarryEightSignificantDigits)
{
    CheckFloatCases();
}

TEST(PresetTextArchive, NumbersIgnoreAGlobalLocaleWithDecimalCommas)
{
    const std::locale comma(std::locale::classic(), new CommaNumpunct);
    ScopedGlobalLocale global(comma);
    std::ostringstream probe; // a stream made now takes the global locale
    probe << 1234.5;
    ASSERT_EQ(probe.str(), "1.234,5");

    CheckFloatCases();
    std::ostringstream stream;
    stream.imbue(comma);
    {
        PresetTextOArchive archive(stream);
        archive.WriteUnsigned(1234567);
        archive.WriteInt(-1234567);
        archive.WriteFloat(1234.5f);
    }
    EXPECT_EQ(stream.str(), "22 serialization::archive 10 1234567 -1234567 1234.5\n");
}

TEST(PresetTextArchive, NonFiniteFloatsAreWrittenAsZero)
{
    EXPECT_EQ(WrittenFloat(std::numeric_limits<float>::quiet_NaN()), "0");
    EXPECT_EQ(WrittenFloat(std::numeric_limits<float>::infinity()), "0");
    EXPECT_EQ(WrittenFloat(-std::numeric_limits<float>::infinity()), "0");
}

TEST(PresetTextArchive, StringsAreLengthSpaceBytes)
{
    std::ostringstream stream;
    const std::string awkward("a b\nc\0d", 7);
    {
        PresetTextOArchive archive(stream);
        archive.WriteString("");
        archive.WriteString(awkward);
        archive.WriteBool(true);
        archive.WriteUInt8(255);
    }
    static const char kExpected[] = "22 serialization::archive 10 0  7 a b\nc\0d 1 255\n";
    EXPECT_EQ(stream.str(), std::string(kExpected, sizeof(kExpected) - 1));

    std::istringstream input(stream.str());
    PresetTextIArchive archive(input);
    EXPECT_EQ(archive.ReadString(), "");
    EXPECT_EQ(archive.ReadString(), awkward);
    EXPECT_TRUE(archive.ReadBool());
    EXPECT_EQ(archive.ReadUInt8(), 255);
}

TEST(PresetTextArchive, PreamblesAreWrittenOncePerClass)
{
    std::ostringstream stream;
    {
        PresetTextOArchive archive(stream);
        archive.WriteClassPreamble(ArchiveClass::PresetData, 7);
        archive.WriteClassPreamble(ArchiveClass::MapStringString, 0);
        archive.WriteClassPreamble(ArchiveClass::PresetData, 7);
        archive.WriteClassPreamble(ArchiveClass::PairStringString, 0);
    }
    EXPECT_EQ(stream.str(), "22 serialization::archive 10 0 7 0 0 0 0\n");
}

TEST(PresetTextArchive, HeaderChecks)
{
    const auto open = [](const std::string& text) {
        return ErrorOf([&] {
            std::istringstream stream(text);
            PresetTextIArchive archive(stream);
        });
    };
    EXPECT_EQ(open("22 serialization::archive 9"), "no error");
    EXPECT_EQ(open(" \n 22 serialization::archive 10"), "no error");
    EXPECT_EQ(open("22 serialization::archive 11"), "unsupported version");
    EXPECT_EQ(open("22 serialization::archivf 10"), "invalid signature");
    EXPECT_EQ(open("21 serialization::archiv 10"), "invalid signature");
    EXPECT_EQ(open("22 serialization::arch"), "input stream error");
    EXPECT_EQ(open(""), "input stream error");
    EXPECT_EQ(open("<?xml version=\"1.0\"?>"), "input stream error");

    std::istringstream old("22 serialization::archive 3 5 1 2");
    PresetTextIArchive archive(old);
    EXPECT_EQ(archive.GetLibraryVersion(), 3u);
    EXPECT_EQ(archive.ReadCollectionHeader(), 5u); // no item version below library version 4
    EXPECT_EQ(archive.ReadUnsigned(), 1u);
}

TEST(PresetTextArchive, MalformedTokensAndShortStringsFail)
{
    const auto read = [](const std::string& tokens, const std::function<void(PresetTextIArchive&)>& step) {
        return ErrorOf([&] {
            std::istringstream stream("22 serialization::archive 10 " + tokens);
            PresetTextIArchive archive(stream);
            step(archive);
        });
    };
    EXPECT_EQ(read("12abc", [](auto& a) { a.ReadInt32(); }), "input stream error");
    EXPECT_EQ(read("-1", [](auto& a) { a.ReadUnsigned(); }), "input stream error");
    EXPECT_EQ(read("2", [](auto& a) { a.ReadBool(); }), "input stream error");
    EXPECT_EQ(read("0,5", [](auto& a) { a.ReadFloat(); }), "input stream error");
    EXPECT_EQ(read("nan", [](auto& a) { a.ReadFloat(); }), "input stream error");
    EXPECT_EQ(read("-inf", [](auto& a) { a.ReadFloat(); }), "input stream error");
    EXPECT_EQ(read("3.5e38", [](auto& a) { a.ReadFloat(); }), "input stream error");
    EXPECT_EQ(read("5 ab", [](auto& a) { a.ReadString(); }), "input stream error");
    EXPECT_EQ(read("99999999999 ab", [](auto& a) { a.ReadString(); }), "input stream error");
    EXPECT_EQ(read("", [](auto& a) { a.ReadInt32(); }), "input stream error");
    EXPECT_EQ(read("4294967296", [](auto& a) { a.ReadUInt32(); }), "input stream error");
    EXPECT_EQ(read("+7 65791", [](auto& a) {
                  EXPECT_EQ(a.ReadInt32(), 7);
                  EXPECT_EQ(a.ReadUInt8(), 255); // a 16-bit number cut to 8 bits
              }),
              "input stream error"); // 65791 does not fit 16 bits either
}

TEST(PresetTextArchive, TrackedClassesCarryAnObjectNumberBeforeEachObject)
{
    std::istringstream stream("22 serialization::archive 10 1 7 0 1 1 0");
    PresetTextIArchive archive(stream);
    EXPECT_EQ(archive.ReadClassPreamble(ArchiveClass::PresetDataFactoryModified), 7u);
    EXPECT_TRUE(archive.ReadBool());
    EXPECT_EQ(archive.ReadClassPreamble(ArchiveClass::PresetDataFactoryModified), 7u);
    EXPECT_FALSE(archive.ReadBool());
}

TEST(PresetTextArchive, AFailedOutputStreamIsReported)
{
    std::ostringstream stream;
    stream.setstate(std::ios::badbit);
    EXPECT_EQ(ErrorOf([&] { PresetTextOArchive archive(stream); }), "output stream error");
}
