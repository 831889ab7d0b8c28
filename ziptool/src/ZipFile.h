// Norvane::zip::ZipFile: a small zip archive held entirely in memory.
//
// Entries are always stored, never compressed. The archive is a map from entry name to the entry's
// bytes plus the list of central-directory records in archive order. ReadDirectory fills it from a
// stream, AddFile adds a stream's content as a new stored entry, WriteArchive writes the whole
// archive to a stream. Only archives laid out the way WriteArchive lays them out are read: a single
// disk, no extra field in local headers, no data descriptors, no 64-bit extensions.
//
// Outside data is checked where it enters: entry names that could escape an extraction folder
// ("..", absolute paths, drive letters) are refused, every size and offset must fit inside the
// stream, the CRC-32 of each entry is verified and compressed entries are refused. Errors are
// logged at level 4 in the category "common" and thrown as Norvane::CException; the entries read
// before the error stay in the archive, each one complete (record and bytes).
//
// A ZipFile is not shared between threads.
#pragma once

#include <cstdint>
#include <ctime>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Norvane::zip {

// One central-directory record in memory. All fields are 0 or empty for added files except the
// time, date, CRC-32, sizes, offset and name.
struct DirectoryEntry
{
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t compressionMethod = 0;
    uint16_t modificationTime = 0; // DOS time: hour << 11 | minute << 5 | seconds / 2
    uint16_t modificationDate = 0; // DOS date: (year - 1980) << 9 | month << 5 | day
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;
    std::string name; // bytes as stored, no UTF-8 flag
    std::string extraField;
    std::string comment;

    bool operator==(const DirectoryEntry&) const = default;
};

class ZipFile
{
public:
    using DataMap = std::map<std::string, std::string>;

    ZipFile() = default;

    // Reads the archive from the beginning of the stream and appends its entries. A stream that
    // does not start with a local header leaves the archive empty (warning logged, no exception).
    void ReadDirectory(std::istream& stream);

    // Adds the whole content of the stream (whatever its current position) as a stored entry
    // dated now. False, with the reason logged, when the name is already present or unsafe, the
    // stream cannot be read, the archive limits would be exceeded or the archive is inconsistent.
    bool AddFile(const std::string& name, std::istream& stream);

    // Writes the archive from the beginning of the stream. Bytes beyond the new end stay in the
    // stream, so callers write to a new or truncated file.
    void WriteArchive(std::ostream& stream) const;

    const DataMap& GetDataMap() const { return mDataMap; }
    const std::vector<DirectoryEntry>& GetDirectory() const { return mDirectory; }

    // The zip format's CRC-32 (reflected 0x04C11DB7, initial value and final xor 0xFFFFFFFF).
    // Start with crc = 0 and feed the data piece by piece.
    static uint32_t UpdateCrc32(uint32_t crc, std::string_view data);

    // DOS time and date of a broken-down local time.
    static void ToDosDateTime(const std::tm& localTime, uint16_t& dosTime, uint16_t& dosDate);

    // True when the name can be extracted below a folder: not empty, no ".." element (with "/" or
    // "\" as separators), no leading separator, no drive letter.
    static bool IsSafeEntryName(std::string_view name);

private:
    class Reader;

    DirectoryEntry ReadCentralDirectoryEntry(Reader& reader) const;
    std::string ReadLocalEntry(Reader& reader, const DirectoryEntry& entry) const;
    static void WriteCentralDirectoryEntry(std::ostream& stream, const DirectoryEntry& entry);

    DataMap mDataMap;
    std::vector<DirectoryEntry> mDirectory;
};

} // namespace Norvane::zip
