#include "jucenorvanelib/src/Samples/PortableBinaryArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace Norvane::JuceNorvaneLib {
namespace {

const std::string kHeader = std::string("\x01\x16", 2) + "serialization::archive" + std::string("\x01\x0A\x00", 3);

std::string Body(const std::string& written)
{
    return written.substr(kHeader.size());
}

TEST(PortableBinaryArchive, WriterStartsWithTheHeader)
{
    EXPECT_EQ(PortableBinaryWriter().GetBytes(), kHeader);
    EXPECT_EQ(kHeader.size(), 27u);
}

TEST(PortableBinaryArchive, IntegersAreASizeByteAndTheirLowOrderMagnitudeBytes)
{
    struct Case
    {
        int64_t value;
        std::string bytes;
    };
    for (const Case& c : {
             Case{0, std::string("\x00", 1)},
             Case{3, "\x01\x03"},
             Case{255, "\x01\xFF"},
             Case{256, std::string("\x02\x00\x01", 3)},
             Case{-1, "\xFF\x01"},
             Case{-2, "\xFF\x02"},
             Case{-256, std::string("\xFE\x00\x01", 3)},
             Case{std::numeric_limits<int64_t>::min(), std::string("\xF8\x00\x00\x00\x00\x00\x00\x00\x80", 9)},
         })
    {
        PortableBinaryWriter writer;
        writer.WriteInteger(c.value);
        EXPECT_EQ(Body(writer.GetBytes()), c.bytes) << c.value;
        PortableBinaryReader reader(writer.GetBytes());
        EXPECT_EQ(reader.ReadInteger(8), c.value);
    }
}

TEST(PortableBinaryArchive, ReaderRefusesBrokenArchives)
{
    struct Case
    {
        std::string bytes;
        const char* error;
    };
    for (const Case& c : {
             Case{"C:/x.wav", "integer cannot be represented"},
             Case{std::string("\x01\x16serialization::archiv", 23), "input stream error"},
             Case{std::string("\x01\x16serialization::Archive\x01\x0A\x00", 27), "invalid signature"},
             Case{std::string("\x01\x16serialization::archive\x01\x0B\x00", 27), "unsupported version"},
             Case{std::string("\x01\x16serialization::archive\x03\x0A\x00\x00\x00", 29), "integer cannot be represented"},
             Case{std::string("\x01\x16serialization::archive\x01\x0A", 26), "input stream error"},
             Case{std::string("\xFF\x05", 2), "input stream error"},
             Case{"\x80", "integer cannot be represented"},
         })
    {
        try
        {
            PortableBinaryReader reader(c.bytes);
            ADD_FAILURE() << "accepted: " << c.bytes;
        }
        catch (const ArchiveError& error)
        {
            EXPECT_STREQ(error.what(), c.error) << c.bytes;
        }
    }
}

TEST(PortableBinaryArchive, BigEndianFlagReversesTheMagnitudes)
{
    const std::string bytes = std::string("\x01\x16serialization::archive\x01\x0A\x40", 27) +
                              std::string("\x02\x01\x2C\xFE\x01\x00\x01\x07", 8);
    PortableBinaryReader reader(bytes);
    EXPECT_EQ(reader.ReadInteger(4), 300);
    EXPECT_EQ(reader.ReadInteger(4), -256);
    EXPECT_EQ(reader.ReadInteger(4), 7);
    EXPECT_THROW(reader.ReadByte(), ArchiveError);
}

} // namespace
} // namespace Norvane::JuceNorvaneLib
