// The portable binary archive in which sample references are stored: the byte format of the
// portable binary archive classes of Boost's serialization examples (library version 10), written
// and read here without them (they are not part of Boost's built libraries).
//
// An archive starts with a header: the signature "serialization::archive" (as an integer length
// and its bytes), the library version (an integer) and one flags byte (0x40: the magnitudes of
// every later integer are big-endian; the writer always writes 0, little-endian). Every integer is
// one size byte n (negative for a negative value, 0 for the value 0) followed by the n low-order
// bytes of its magnitude: 3 -> 01 03, 256 -> 02 00 01, -1 -> FF 01.
//
// Errors are thrown as ArchiveError with the archive's own texts: "invalid signature",
// "unsupported version", "integer cannot be represented", "input stream error".
// Writer and reader are single-use objects with no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvane::JuceNorvaneLib {

class ArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PortableBinaryWriter
{
public:
    static constexpr uint32_t kLibraryVersion = 10;
    static constexpr std::string_view kSignature = "serialization::archive";

    // Writes the header.
    PortableBinaryWriter();

    void WriteInteger(int64_t value);
    void WriteByte(uint8_t byte) { mBytes.push_back(static_cast<char>(byte)); }

    const std::string& GetBytes() const { return mBytes; }

private:
    std::string mBytes;
};

class PortableBinaryReader
{
public:
    static constexpr uint8_t kBigEndianFlag = 0x40;

    // Reads and checks the header; throws ArchiveError.
    explicit PortableBinaryReader(std::string_view bytes);

    // An integer of at most `maxSize` magnitude bytes; a larger size byte throws
    // "integer cannot be represented", missing bytes "input stream error".
    int64_t ReadInteger(int maxSize);
    uint8_t ReadByte();

private:
    std::string_view mBytes;
    size_t mPosition = 0;
    bool mBigEndian = false;
};

} // namespace Norvane::JuceNorvaneLib
