#include "ziptool/src/ZipFile.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"

#include <array>
#include <chrono>
#include <iterator>
#include <limits>
#include <sstream>

namespace Norvane::zip {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kMaxEntries = 0xFFFF;
constexpr size_t kMaxNameLength = 0xFFFF;
constexpr uint64_t kMaxOffset = 0xFFFFFFFFu;

constexpr const char* kCategory = "common";

// Logs the text at level 4 and throws it, so that every read or write error reaches the log even
// when the caller swallows the exception.
[[noreturn]] void Fail(const std::string& text, int line)
{
    CLog::Log(kCategory, CLog::Error, text);
    throw CException(text, __FILE__, line);
}
#define ZIP_FAIL(text) Fail((text), __LINE__)

const std::array<uint32_t, 256>& CrcTable()
{
    // Built once on first use; static initialisation is thread-safe.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void PutU16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

} // namespace

// Little-endian reading over the archive's bytes. Every read is bounded by the archive's size, so
// a size or offset taken from the file can never reach beyond it.
class ZipFile::Reader
{
public:
    explicit Reader(std::string_view bytes) : mBytes(bytes) {}

    size_t Position() const { return mPosition; }
    void Seek(size_t position)
    {
        if (position > mBytes.size())
            ZIP_FAIL("incorrect file format, offset " + std::to_string(position) + " is beyond the end of the zip file ("
                     + std::to_string(mBytes.size()) + " bytes)");
        mPosition = position;
    }
    void Skip(size_t count) { Seek(Require(count) + count); }

    uint16_t U16()
    {
        const size_t at = Require(2);
        mPosition += 2;
        return static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8);
    }
    uint32_t U32()
    {
        const size_t at = Require(4);
        mPosition += 4;
        return Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 | Byte(at + 3) << 24;
    }
    std::string Bytes(size_t count)
    {
        const size_t at = Require(count);
        mPosition += count;
        return std::string(mBytes.substr(at, count));
    }

private:
    uint32_t Byte(size_t at) const { return static_cast<uint8_t>(mBytes[at]); }

    size_t Require(size_t count) const
    {
        if (count > mBytes.size() - mPosition)
            ZIP_FAIL("incorrect file format, zip file ends at " + std::to_string(mBytes.size()) + " bytes while "
                     + std::to_string(count) + " more bytes are expected at offset " + std::to_string(mPosition));
        return mPosition;
    }

    std::string_view mBytes;
    size_t mPosition = 0;
};

uint32_t ZipFile::UpdateCrc32(uint32_t crc, std::string_view data)
{
    const auto& table = CrcTable();
    crc ^= 0xFFFFFFFFu;
    for (char c : data)
        crc = table[(crc ^ static_cast<uint8_t>(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void ZipFile::ToDosDateTime(const std::tm& localTime, uint16_t& dosTime, uint16_t& dosDate)
{
    dosTime = static_cast<uint16_t>(localTime.tm_hour << 11 | localTime.tm_min << 5 | localTime.tm_sec / 2);
    dosDate = static_cast<uint16_t>((localTime.tm_year + 1900 - 1980) << 9 | (localTime.tm_mon + 1) << 5 | localTime.tm_mday);
}

bool ZipFile::IsSafeEntryName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool ZipFile::AddFile(const std::string& name, std::istream& stream)
{
    if (mDataMap.count(name) != 0)
    {
        CLog::Log(kCategory, CLog::Warning, "This file ", name, " is already in the ZipFile");
        return false;
    }
    if (!IsSafeEntryName(name) || name.size() > kMaxNameLength)
    {
        CLog::Log(kCategory, CLog::Warning, "This file name cannot be stored in a zip archive: ", name);
        return false;
    }
    if (mDirectory.size() >= kMaxEntries)
    {
        CLog::Log(kCategory, CLog::Warning, "This file ", name, " does not fit, a zip archive holds at most ", kMaxEntries,
                  " files");
        return false;
    }

    stream.clear();
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxOffset)
    {
        CLog::Log(kCategory, CLog::Warning, "This file ", name, " cannot be read or is too big for a zip archive");
        return false;
    }
    stream.seekg(0, std::ios::beg);
    std::string content(static_cast<size_t>(size), '\0');
    stream.read(content.data(), size);
    if (stream.gcount() != size)
    {
        CLog::Log(kCategory, CLog::Warning, "This file ", name, " could not be read completely");
        return false;
    }

    DirectoryEntry entry;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
    {
        NORVANE_LOG_LOC("internal", CLog::Error, "error retrieving localtime ");
        return false;
    }
    ToDosDateTime(local, entry.modificationTime, entry.modificationDate);
    entry.crc32 = UpdateCrc32(0, content);
    entry.compressedSize = static_cast<uint32_t>(content.size());
    entry.uncompressedSize = entry.compressedSize;
    entry.name = name;

    // The offset follows the layout WriteArchive produces: each local header, its name, its bytes.
    uint64_t offset = 0;
    for (const DirectoryEntry& previous : mDirectory)
    {
        auto found = mDataMap.find(previous.name);
        if (found == mDataMap.end())
        {
            CLog::Log(kCategory, CLog::Warning, "This file ", previous.name,
                      " is in the directories entry but not in the data map");
            return false;
        }
        offset += kLocalHeaderSize + previous.name.size() + found->second.size();
    }
    if (offset > kMaxOffset)
    {
        CLog::Log(kCategory, CLog::Warning, "This file ", name, " does not fit, a zip archive is limited to 4 GiB");
        return false;
    }
    entry.localHeaderOffset = static_cast<uint32_t>(offset);

    // The bytes go in only once the entry is sure to be added, so a refused file leaves no trace.
    mDataMap.emplace(name, std::move(content));
    mDirectory.push_back(std::move(entry));
    return true;
}

void ZipFile::WriteCentralDirectoryEntry(std::ostream& stream, const DirectoryEntry& entry)
{
    std::string out;
    out.reserve(kCentralHeaderSize + entry.name.size() + entry.extraField.size() + entry.comment.size());
    PutU32(out, kCentralHeaderSignature);
    PutU16(out, entry.versionMadeBy);
    PutU16(out, entry.versionNeeded);
    PutU16(out, entry.flags);
    PutU16(out, entry.compressionMethod);
    PutU16(out, entry.modificationTime);
    PutU16(out, entry.modificationDate);
    PutU32(out, entry.crc32);
    PutU32(out, entry.compressedSize);
    PutU32(out, entry.uncompressedSize);
    PutU16(out, static_cast<uint16_t>(entry.name.size()));
    PutU16(out, static_cast<uint16_t>(entry.extraField.size()));
    PutU16(out, static_cast<uint16_t>(entry.comment.size()));
    PutU16(out, entry.diskNumberStart);
    PutU16(out, entry.internalAttributes);
    PutU32(out, entry.externalAttributes);
    PutU32(out, entry.localHeaderOffset);
    out += entry.name;
    out += entry.extraField;
    out += entry.comment;
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}

void ZipFile::WriteArchive(std::ostream& stream) const
{
    // Everything is checked before the first byte is written, so a refused archive never leaves a
    // half-written file behind.
    if (mDirectory.size() > kMaxEntries)
        ZIP_FAIL("ZipFile holds " + std::to_string(mDirectory.size()) + " files, a zip archive holds at most 65535");
    uint64_t archiveSize = 0;
    std::vector<const std::string*> contents;
    contents.reserve(mDirectory.size());
    for (const DirectoryEntry& entry : mDirectory)
    {
        auto found = mDataMap.find(entry.name);
        if (found == mDataMap.end())
            ZIP_FAIL("ZipFile is corrupted, a directory entry does not exist in datas");
        if (found->second.size() != entry.compressedSize)
            ZIP_FAIL("ZipFile is corrupted, the size of " + entry.name + " does not match its data");
        if (entry.name.size() > kMaxNameLength || entry.extraField.size() > kMaxNameLength
            || entry.comment.size() > kMaxNameLength)
            ZIP_FAIL("ZipFile is corrupted, a name, extra field or comment of " + entry.name + " is too long");
        contents.push_back(&found->second);
        archiveSize += kLocalHeaderSize + entry.name.size() + found->second.size() + kCentralHeaderSize
                       + entry.name.size() + entry.extraField.size() + entry.comment.size();
    }
    if (archiveSize > kMaxOffset)
        ZIP_FAIL("ZipFile is too big for a zip archive (" + std::to_string(archiveSize) + " bytes)");

    stream.seekp(0, std::ios::beg);
    std::vector<uint32_t> offsets;
    offsets.reserve(mDirectory.size());
    uint32_t position = 0;
    for (size_t i = 0; i < mDirectory.size(); ++i)
    {
        const DirectoryEntry& entry = mDirectory[i];
        std::string header;
        header.reserve(kLocalHeaderSize + entry.name.size());
        PutU32(header, kLocalHeaderSignature);
        PutU16(header, entry.versionNeeded);
        PutU16(header, entry.flags);
        PutU16(header, entry.compressionMethod);
        PutU16(header, entry.modificationTime);
        PutU16(header, entry.modificationDate);
        PutU32(header, entry.crc32);
        PutU32(header, entry.compressedSize);
        PutU32(header, entry.uncompressedSize);
        PutU16(header, static_cast<uint16_t>(entry.name.size()));
        PutU16(header, 0);
        header += entry.name;
        stream.write(header.data(), static_cast<std::streamsize>(header.size()));
        stream.write(contents[i]->data(), static_cast<std::streamsize>(contents[i]->size()));
        offsets.push_back(position);
        position += static_cast<uint32_t>(header.size() + contents[i]->size());
    }

    const uint32_t centralStart = position;
    for (size_t i = 0; i < mDirectory.size(); ++i)
    {
        // The offset written is where the local header really went, which is what every reader
        // relies on, even for a directory read from an archive laid out differently.
        DirectoryEntry entry = mDirectory[i];
        entry.localHeaderOffset = offsets[i];
        WriteCentralDirectoryEntry(stream, entry);
        position += static_cast<uint32_t>(kCentralHeaderSize + entry.name.size() + entry.extraField.size()
                                          + entry.comment.size());
    }

    std::string end;
    PutU32(end, kEndRecordSignature);
    PutU16(end, 0);
    PutU16(end, 0);
    PutU16(end, static_cast<uint16_t>(mDirectory.size()));
    PutU16(end, static_cast<uint16_t>(mDirectory.size()));
    PutU32(end, position - centralStart);
    PutU32(end, centralStart);
    PutU16(end, 0);
    stream.write(end.data(), static_cast<std::streamsize>(end.size()));
    stream.flush();
    if (!stream)
        ZIP_FAIL("unable to write the zip archive, the output stream failed");
}

DirectoryEntry ZipFile::ReadCentralDirectoryEntry(Reader& reader) const
{
    const uint32_t signature = reader.U32();
    if (signature != kCentralHeaderSignature)
        ZIP_FAIL("incorrect file format, signature of dir central in zip file is " + std::to_string(signature));
    DirectoryEntry entry;
    entry.versionMadeBy = reader.U16();
    entry.versionNeeded = reader.U16();
    entry.flags = reader.U16();
    entry.compressionMethod = reader.U16();
    entry.modificationTime = reader.U16();
    entry.modificationDate = reader.U16();
    entry.crc32 = reader.U32();
    entry.compressedSize = reader.U32();
    entry.uncompressedSize = reader.U32();
    const uint16_t nameLength = reader.U16();
    const uint16_t extraLength = reader.U16();
    const uint16_t commentLength = reader.U16();
    entry.diskNumberStart = reader.U16();
    entry.internalAttributes = reader.U16();
    entry.externalAttributes = reader.U32();
    entry.localHeaderOffset = reader.U32();
    entry.name = reader.Bytes(nameLength);
    entry.extraField = reader.Bytes(extraLength);
    entry.comment = reader.Bytes(commentLength);
    if (!IsSafeEntryName(entry.name))
        ZIP_FAIL("incorrect file format, unsafe entry name in zip file: \"" + entry.name + "\"");
    return entry;
}

std::string ZipFile::ReadLocalEntry(Reader& reader, const DirectoryEntry& entry) const
{
    reader.Seek(entry.localHeaderOffset);
    const uint32_t signature = reader.U32();
    if (signature != kLocalHeaderSignature)
        ZIP_FAIL("incorrect file format, signature of local header in zip file is " + std::to_string(signature));
    reader.Skip(2 + 2); // version needed, flags
    const uint16_t compressionMethod = reader.U16();
    reader.Skip(2 + 2); // time, date
    const uint32_t crc32 = reader.U32();
    const uint32_t compressedSize = reader.U32();
    const uint32_t uncompressedSize = reader.U32();
    const uint16_t nameLength = reader.U16();
    const uint16_t extraLength = reader.U16();
    const std::string name = reader.Bytes(nameLength);
    reader.Skip(extraLength);

    const bool same = crc32 == entry.crc32 && compressedSize == entry.compressedSize
                      && uncompressedSize == entry.uncompressedSize && compressionMethod == entry.compressionMethod
                      && name == entry.name;
    if (!same)
    {
        const std::string lines[5] = {
            std::to_string(crc32) + "[" + std::to_string(entry.crc32) + "]",
            std::to_string(compressedSize) + "[" + std::to_string(entry.compressedSize) + "]",
            std::to_string(uncompressedSize) + "[" + std::to_string(entry.uncompressedSize) + "]",
            std::to_string(compressionMethod) + "[" + std::to_string(entry.compressionMethod) + "]",
            name + "[" + entry.name + "]",
        };
        const bool differs[5] = {crc32 != entry.crc32, compressedSize != entry.compressedSize,
                                 uncompressedSize != entry.uncompressedSize,
                                 compressionMethod != entry.compressionMethod, name != entry.name};
        std::string text = "incorrect local header always ";
        for (int i = 0; i < 5; ++i)
            if (differs[i])
            {
                text += lines[i];
                break;
            }
        text += "\n" + std::string(284, ' ') + "crc32, compressedsize, uncompressed, compressmethod, filename \n";
        for (const std::string& line : lines)
            text += line + "\n";
        ZIP_FAIL(text);
    }
    // Only stored entries can be handed out: the bytes of any other method are not the file.
    if (entry.compressionMethod != 0)
        ZIP_FAIL("unsupported zip entry " + entry.name + ": compression method " + std::to_string(entry.compressionMethod)
                 + ", only stored entries (method 0) can be read");
    if (entry.compressedSize != entry.uncompressedSize)
        ZIP_FAIL("incorrect file format, stored entry " + entry.name + " has a compressed size of "
                 + std::to_string(entry.compressedSize) + " and an uncompressed size of "
                 + std::to_string(entry.uncompressedSize));

    std::string bytes = reader.Bytes(entry.compressedSize);
    const uint32_t computed = UpdateCrc32(0, bytes);
    if (computed != entry.crc32)
        ZIP_FAIL("incorrect file format, CRC-32 of " + entry.name + " is " + std::to_string(computed) + " but "
                 + std::to_string(entry.crc32) + " is recorded");
    return bytes;
}

void ZipFile::ReadDirectory(std::istream& stream)
{
    stream.clear();
    stream.seekg(0, std::ios::beg);
    const std::string archive{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    Reader reader(archive);

    if (archive.size() < 4 || reader.U32() != kLocalHeaderSignature)
    {
        CLog::Log(kCategory, CLog::Warning, "there is no data in this zip, or it is corrupted");
        return;
    }

    // Walk the local headers to find where the central directory starts. Local headers are taken
    // to carry no extra field, as WriteArchive writes them.
    uint32_t signature = kLocalHeaderSignature;
    size_t headerStart = 0;
    while (signature == kLocalHeaderSignature)
    {
        reader.Seek(headerStart + 18);
        const uint32_t compressedSize = reader.U32();
        reader.Skip(4);
        const uint16_t nameLength = reader.U16();
        reader.Skip(2);
        reader.Skip(nameLength);
        reader.Skip(compressedSize);
        headerStart = reader.Position();
        signature = reader.U32();
    }
    const size_t centralStart = headerStart;
    while (signature == kCentralHeaderSignature)
    {
        const size_t recordStart = reader.Position() - 4;
        reader.Seek(recordStart + 28);
        const uint16_t nameLength = reader.U16();
        const uint16_t extraLength = reader.U16();
        const uint16_t commentLength = reader.U16();
        reader.Seek(recordStart + kCentralHeaderSize);
        reader.Skip(size_t{nameLength} + extraLength + commentLength);
        signature = reader.U32();
    }
    if (signature != kEndRecordSignature)
        ZIP_FAIL("incorrect file format, signature of end dir central in zip file is " + std::to_string(signature));

    const uint16_t diskNumber = reader.U16();
    const uint16_t centralDisk = reader.U16();
    const uint16_t entriesOnDisk = reader.U16();
    const uint16_t totalEntries = reader.U16();
    if (diskNumber != 0 || centralDisk != 0)
        ZIP_FAIL("We dont support more than one disk, this disk id is " + std::to_string(diskNumber)
                 + "the central dir records start on disk " + std::to_string(centralDisk));
    if (entriesOnDisk != totalEntries)
        ZIP_FAIL("We dont support more than one disk, this disk id is ");
    reader.U32(); // central directory size, not needed
    const uint32_t centralOffset = reader.U32();
    if (centralOffset != centralStart)
        CLog::Log(kCategory, CLog::Error,
                  "the position of the central directory computed by parsing the file and the one using the end "
                  "central dir are different");

    // Each entry is added whole (record and bytes) or not at all, so an error part-way leaves a
    // consistent archive of the entries before it.
    Reader central(archive);
    central.Seek(centralStart);
    Reader local(archive);
    for (uint32_t i = 0; i < totalEntries; ++i)
    {
        DirectoryEntry entry = ReadCentralDirectoryEntry(central);
        std::string bytes = ReadLocalEntry(local, entry);
        mDataMap.emplace(entry.name, std::move(bytes));
        mDirectory.push_back(std::move(entry));
    }
}

} // namespace Norvane::zip
