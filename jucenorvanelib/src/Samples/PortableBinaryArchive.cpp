#include "jucenorvanelib/src/Samples/PortableBinaryArchive.h"

#include <algorithm>

namespace Norvane::JuceNorvaneLib {

PortableBinaryWriter::PortableBinaryWriter()
{
    WriteInteger(static_cast<int64_t>(kSignature.size()));
    mBytes.append(kSignature);
    WriteInteger(kLibraryVersion);
    // The high byte of the archive's flag word: no flags, native little-endian integers.
    WriteByte(0);
}

void PortableBinaryWriter::WriteInteger(int64_t value)
{
    if (value == 0)
    {
        WriteByte(0);
        return;
    }
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint8_t magnitudeBytes[8];
    int size = 0;
    do
    {
        magnitudeBytes[size++] = static_cast<uint8_t>(magnitude);
        magnitude >>= 8;
    } while (magnitude != 0);
    WriteByte(static_cast<uint8_t>(value < 0 ? -size : size));
    for (int i = 0; i < size; ++i)
        WriteByte(magnitudeBytes[i]);
}

PortableBinaryReader::PortableBinaryReader(std::string_view bytes) : mBytes(bytes)
{
    const int64_t signatureLength = ReadInteger(8);
    if (signatureLength < 0 || static_cast<uint64_t>(signatureLength) > mBytes.size() - mPosition)
        throw ArchiveError("input stream error");
    const std::string_view signature = mBytes.substr(mPosition, static_cast<size_t>(signatureLength));
    mPosition += static_cast<size_t>(signatureLength);
    if (signature != PortableBinaryWriter::kSignature)
        throw ArchiveError("invalid signature");

    // The library version is an unsigned 16-bit number in the archive.
    const auto version = static_cast<uint16_t>(ReadInteger(2));
    if (version > PortableBinaryWriter::kLibraryVersion)
        throw ArchiveError("unsupported version");

    mBigEndian = (ReadByte() & kBigEndianFlag) != 0;
}

int64_t PortableBinaryReader::ReadInteger(int maxSize)
{
    const auto sizeByte = static_cast<int8_t>(ReadByte());
    if (sizeByte == 0)
        return 0;
    const bool negative = sizeByte < 0;
    const int size = negative ? -static_cast<int>(sizeByte) : sizeByte;
    if (size > maxSize)
        throw ArchiveError("integer cannot be represented");

    uint8_t magnitudeBytes[8] = {};
    for (int i = 0; i < size; ++i)
        magnitudeBytes[i] = ReadByte();
    if (mBigEndian)
        std::reverse(magnitudeBytes, magnitudeBytes + size);
    uint64_t magnitude = 0;
    for (int i = size - 1; i >= 0; --i)
        magnitude = (magnitude << 8) | magnitudeBytes[i];
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

uint8_t PortableBinaryReader::ReadByte()
{
    if (mPosition >= mBytes.size())
        throw ArchiveError("input stream error");
    return static_cast<uint8_t>(mBytes[mPosition++]);
}

} // namespace Norvane::JuceNorvaneLib
