// The token layer of the preset archive: the text layout of a Boost serialization text archive of
// library version 10, written and read by our own small writer and reader so that the text is
// exactly the stored one (a newer Boost writes another header, float precision and preambles).
//
// Text: one line of tokens separated by single spaces, then one "\n" when the output archive ends.
// The header is the string "serialization::archive" and the library version: "22
// serialization::archive 10". A string is its byte length, one space and the raw bytes (an empty
// string is "0" and its space, so the next token follows after two spaces). Numbers are plain
// decimal in the C locale whatever the process locale (std::to_chars / std::from_chars); floats
// carry 8 significant digits in printf's "%.8g" form, and non-finite floats are written as 0.
//
// Class preambles: the first time a class type occurs in an archive it is preceded by its tracking
// flag (always written "0") and its class version; later objects of the type have none. Readers
// remember per type the version and tracking flag of that first preamble; a tracked type (flag
// "1", never written here) has an object number before each of its objects, which is skipped.
//
// Failures throw PresetArchiveError: "invalid signature", "unsupported version" (library version
// above 10; lower ones are read), "input stream error" (a failed stream, a missing or malformed
// token, a string shorter than its length), "output stream error".
//
// An archive object lives for one archive on one stream and belongs to one thread.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvane::JuceNorvaneLib {

class PresetArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The class types that carry preambles; each is tracked on its own.
enum class ArchiveClass : uint8_t
{
    PresetData,
    PresetDataId,
    PresetDataFactoryModified,
    FileToImport,
    VectorOfPresetDataId,
    VectorOfVectorOfPresetDataId,
    VectorOfString,
    VectorOfFileToImport,
    MapStringFloat,
    MapStringString,
    PairStringFloat,
    PairStringString,
    Count
};

class PresetTextOArchive
{
public:
    static constexpr uint32_t kLibraryVersion = 10;

    // Writes the header.
    explicit PresetTextOArchive(std::ostream& stream);
    // Ends the archive with "\n" and flushes, unless the stream has already failed.
    ~PresetTextOArchive();
    PresetTextOArchive(const PresetTextOArchive&) = delete;
    PresetTextOArchive& operator=(const PresetTextOArchive&) = delete;

    // "0 <version>" the first time the class occurs in this archive, nothing afterwards.
    void WriteClassPreamble(ArchiveClass type, uint32_t version);
    // Element count and item version of a collection.
    void WriteCollectionHeader(uint64_t count, uint32_t itemVersion);
    void WriteUnsigned(uint64_t value);
    void WriteInt(int64_t value);
    void WriteBool(bool value);
    void WriteUInt8(uint8_t value);
    void WriteFloat(float value);
    void WriteString(std::string_view bytes);

private:
    void WriteToken(std::string_view token);
    void CheckStream();

    std::ostream& mStream;
    bool mFirstToken = true;
    std::array<bool, static_cast<size_t>(ArchiveClass::Count)> mSeen{};
};

class PresetTextIArchive
{
public:
    static constexpr uint32_t kMaxLibraryVersion = 10;

    // Skips leading white space, then reads and checks the header.
    explicit PresetTextIArchive(std::istream& stream);
    PresetTextIArchive(const PresetTextIArchive&) = delete;
    PresetTextIArchive& operator=(const PresetTextIArchive&) = delete;

    uint32_t GetLibraryVersion() const { return mLibraryVersion; }

    // Reads the preamble the first time the class occurs (and the object number of a tracked
    // class every time); returns the class version of the archive.
    uint32_t ReadClassPreamble(ArchiveClass type);
    // Element count; the item version follows only above library version 3 and is skipped.
    uint64_t ReadCollectionHeader();
    uint64_t ReadUnsigned();
    uint32_t ReadUInt32();
    int32_t ReadInt32();
    bool ReadBool();
    // A 16-bit unsigned number truncated to 8 bits.
    uint8_t ReadUInt8();
    float ReadFloat();
    std::string ReadString();

private:
    struct ClassInfo
    {
        bool seen = false;
        bool tracked = false;
        uint32_t version = 0;
    };

    // The next white-space separated token; the character after it is left unread.
    std::string_view NextToken();
    template <typename Number>
    Number ReadNumber();
    [[noreturn]] void Fail();

    std::istream& mStream;
    uint32_t mLibraryVersion = 0;
    std::array<ClassInfo, static_cast<size_t>(ArchiveClass::Count)> mClasses{};
    char mToken[64] = {};
};

} // namespace Norvane::JuceNorvaneLib
