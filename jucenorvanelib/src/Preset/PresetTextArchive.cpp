#include "jucenorvanelib/src/Preset/PresetTextArchive.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <streambuf>
#include <type_traits>

namespace Norvane::JuceNorvaneLib {
namespace {

constexpr std::string_view kSignature = "serialization::archive";
// Strings are read in pieces of this size, so that a length that the stream cannot back does not
// reserve memory for it up front.
constexpr size_t kStringChunk = 64 * 1024;

bool IsSpace(int character)
{
    return character == ' ' || character == '\n' || character == '\t' || character == '\r' || character == '\v' ||
           character == '\f';
}

template <typename Number>
std::string_view ToChars(char (&buffer)[32], Number value)
{
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return {buffer, static_cast<size_t>(result.ptr - buffer)};
}

} // namespace

// ----- PresetTextOArchive -----

PresetTextOArchive::PresetTextOArchive(std::ostream& stream) : mStream(stream)
{
    WriteString(kSignature);
    WriteUnsigned(kLibraryVersion);
}

PresetTextOArchive::~PresetTextOArchive()
{
    if (!mStream)
        return;
    mStream.put('\n');
    mStream.flush();
}

void PresetTextOArchive::WriteClassPreamble(ArchiveClass type, uint32_t version)
{
    bool& seen = mSeen[static_cast<size_t>(type)];
    if (seen)
        return;
    seen = true;
    WriteBool(false); // never tracked
    WriteUnsigned(version);
}

void PresetTextOArchive::WriteCollectionHeader(uint64_t count, uint32_t itemVersion)
{
    WriteUnsigned(count);
    WriteUnsigned(itemVersion);
}

void PresetTextOArchive::WriteUnsigned(uint64_t value)
{
    char buffer[32];
    WriteToken(ToChars(buffer, value));
}

void PresetTextOArchive::WriteInt(int64_t value)
{
    char buffer[32];
    WriteToken(ToChars(buffer, value));
}

void PresetTextOArchive::WriteBool(bool value)
{
    WriteToken(value ? "1" : "0");
}

void PresetTextOArchive::WriteUInt8(uint8_t value)
{
    WriteUnsigned(value);
}

void PresetTextOArchive::WriteFloat(float value)
{
    if (!std::isfinite(value))
        value = 0.0f;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 8);
    WriteToken(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void PresetTextOArchive::WriteString(std::string_view bytes)
{
    WriteUnsigned(bytes.size());
    mStream.put(' ');
    mStream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PresetTextOArchive::WriteToken(std::string_view token)
{
    CheckStream();
    if (!mFirstToken)
        mStream.put(' ');
    mFirstToken = false;
    mStream.write(token.data(), static_cast<std::streamsize>(token.size()));
}

void PresetTextOArchive::CheckStream()
{
    if (!mStream)
        throw PresetArchiveError("output stream error");
}

// ----- PresetTextIArchive -----

PresetTextIArchive::PresetTextIArchive(std::istream& stream) : mStream(stream)
{
    if (ReadUnsigned() != kSignature.size())
        throw PresetArchiveError("invalid signature");
    std::streambuf* buffer = mStream.rdbuf();
    char signature[kSignature.size()];
    if (buffer->sbumpc() == std::char_traits<char>::eof() ||
        buffer->sgetn(signature, sizeof(signature)) != static_cast<std::streamsize>(sizeof(signature)))
        Fail();
    if (std::string_view(signature, sizeof(signature)) != kSignature)
        throw PresetArchiveError("invalid signature");
    mLibraryVersion = ReadUInt32();
    if (mLibraryVersion > kMaxLibraryVersion)
        throw PresetArchiveError("unsupported version");
}

uint32_t PresetTextIArchive::ReadClassPreamble(ArchiveClass type)
{
    ClassInfo& info = mClasses[static_cast<size_t>(type)];
    if (!info.seen)
    {
        info.tracked = ReadBool();
        info.version = ReadUInt32();
        info.seen = true;
    }
    if (info.tracked)
        ReadUnsigned(); // object number
    return info.version;
}

uint64_t PresetTextIArchive::ReadCollectionHeader()
{
    const uint64_t count = ReadUnsigned();
    if (mLibraryVersion > 3)
        ReadUInt32(); // item version
    return count;
}

uint64_t PresetTextIArchive::ReadUnsigned()
{
    return ReadNumber<uint64_t>();
}

uint32_t PresetTextIArchive::ReadUInt32()
{
    return ReadNumber<uint32_t>();
}

int32_t PresetTextIArchive::ReadInt32()
{
    return ReadNumber<int32_t>();
}

bool PresetTextIArchive::ReadBool()
{
    const uint32_t value = ReadNumber<uint32_t>();
    if (value > 1)
        Fail();
    return value == 1;
}

uint8_t PresetTextIArchive::ReadUInt8()
{
    return static_cast<uint8_t>(ReadNumber<uint16_t>());
}

float PresetTextIArchive::ReadFloat()
{
    return ReadNumber<float>();
}

std::string PresetTextIArchive::ReadString()
{
    const uint64_t length = ReadUnsigned();
    std::streambuf* buffer = mStream.rdbuf();
    if (buffer->sbumpc() == std::char_traits<char>::eof()) // the separator
        Fail();
    std::string bytes;
    while (bytes.size() < length)
    {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(length - bytes.size(), kStringChunk));
        const size_t start = bytes.size();
        bytes.resize(start + chunk);
        if (buffer->sgetn(bytes.data() + start, static_cast<std::streamsize>(chunk)) !=
            static_cast<std::streamsize>(chunk))
            Fail();
    }
    return bytes;
}

std::string_view PresetTextIArchive::NextToken()
{
    std::streambuf* buffer = mStream.rdbuf();
    if (!mStream || !buffer)
        Fail();
    constexpr int kEof = std::char_traits<char>::eof();
    int character = buffer->sgetc();
    while (character != kEof && IsSpace(character))
        character = buffer->snextc();
    size_t length = 0;
    while (character != kEof && !IsSpace(character))
    {
        if (length == sizeof(mToken))
            Fail();
        mToken[length++] = static_cast<char>(character);
        character = buffer->snextc();
    }
    if (length == 0)
        Fail();
    return {mToken, length};
}

template <typename Number>
Number PresetTextIArchive::ReadNumber()
{
    std::string_view token = NextToken();
    // A stream reads an explicit plus sign; std::from_chars does not.
    if (token.size() > 1 && token.front() == '+')
        token.remove_prefix(1);
    Number value{};
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<Number>)
        result = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
    else
        result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec != std::errc() || result.ptr != token.data() + token.size())
        Fail();
    // Never written, and a stream does not read them either: "nan" and "inf" are no numbers here.
    if constexpr (std::is_floating_point_v<Number>)
        if (!std::isfinite(value))
            Fail();
    return value;
}

void PresetTextIArchive::Fail()
{
    throw PresetArchiveError("input stream error");
}

} // namespace Norvane::JuceNorvaneLib
