#include "ziptool/src/ZipFile.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/TempFolder.h"

#include <gmock/gmock.h>
#include "basictools/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

using Norvane::CException;
using Norvane::testing::TempFolder;
using Norvane::zip::DirectoryEntry;
using Norvane::zip::ZipFile;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Turns the logger on (console only, colours off) for the test and collects every line.
using Norvane::testing::LogCapture;

ZipFile MakeArchive(const std::vector<std::pair<std::string, std::string>>& files)
{
    ZipFile zip;
    for (const auto& [name, content] : files)
    {
        std::istringstream stream(content);
        EXPECT_TRUE(zip.AddFile(name, stream)) << name;
    }
    return zip;
}

std::string Written(const ZipFile& zip)
{
    std::ostringstream out;
    zip.WriteArchive(out);
    return out.str();
}

uint32_t U32At(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8
           | static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

void PatchU16(std::string& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void PatchU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

const std::vector<std::pair<std::string, std::string>> kThreeFiles = {
    {"Bank A/Preset 1.xml", "<preset name=\"one\"/>"},
    {"images/bank.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    {"Caf\xC3\xA9/empty.txt", ""},
};

// Offsets of the records in an archive of kThreeFiles.
size_t LocalOffset(size_t index)
{
    size_t offset = 0;
    for (size_t i = 0; i < index; ++i)
        offset += 30 + kThreeFiles[i].first.size() + kThreeFiles[i].second.size();
    return offset;
}
size_t CentralOffset(size_t index)
{
    size_t offset = LocalOffset(kThreeFiles.size());
    for (size_t i = 0; i < index; ++i)
        offset += 46 + kThreeFiles[i].first.size();
    return offset;
}
size_t EndRecordOffset() { return CentralOffset(kThreeFiles.size()); }

} // namespace

TEST(ZipFile, DosTimeAndDateOfALocalTime)
{
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 2;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 31;
    uint16_t time = 0;
    uint16_t date = 0;
    ZipFile::ToDosDateTime(when, time, date);
    EXPECT_EQ(time, 0x6DAF);
    EXPECT_EQ(date, 0x5862);
}

TEST(ZipFile, Crc32OfTheCheckString)
{
    EXPECT_EQ(ZipFile::UpdateCrc32(0, "123456789"), 0xCBF43926u);
    EXPECT_EQ(ZipFile::UpdateCrc32(ZipFile::UpdateCrc32(0, "1234"), "56789"), 0xCBF43926u);
    EXPECT_EQ(ZipFile::UpdateCrc32(0, ""), 0u);
}

TEST(ZipFile, AddedFilesGetStoredEntriesDatedNowAtConsecutiveOffsets)
{
    const std::time_t before = std::time(nullptr);
    ZipFile zip = MakeArchive(kThreeFiles);
    const std::time_t after = std::time(nullptr);

    ASSERT_EQ(zip.GetDirectory().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const DirectoryEntry& entry = zip.GetDirectory()[i];
        EXPECT_EQ(entry.name, kThreeFiles[i].first);
        EXPECT_EQ(entry.localHeaderOffset, LocalOffset(i));
        EXPECT_EQ(entry.compressionMethod, 0);
        EXPECT_EQ(entry.compressedSize, kThreeFiles[i].second.size());
        EXPECT_EQ(entry.uncompressedSize, kThreeFiles[i].second.size());
        EXPECT_EQ(entry.crc32, ZipFile::UpdateCrc32(0, kThreeFiles[i].second));
        EXPECT_EQ(zip.GetDataMap().at(entry.name), kThreeFiles[i].second);

        bool matchesNow = false;
        for (std::time_t t : {before, after})
        {
            std::tm local{};
            localtime_r(&t, &local);
            uint16_t time = 0;
            uint16_t date = 0;
            ZipFile::ToDosDateTime(local, time, date);
            matchesNow = matchesNow || (date == entry.modificationDate && time == entry.modificationTime);
        }
        EXPECT_TRUE(matchesNow) << std::hex << entry.modificationDate << " " << entry.modificationTime;
    }
}

TEST(ZipFile, AddFileReadsTheWholeStreamWhateverItsPosition)
{
    std::istringstream stream("0123456789");
    stream.seekg(7);
    std::string skipped;
    stream >> skipped; // leaves the stream at its end with eof set
    ZipFile zip;
    ASSERT_TRUE(zip.AddFile("digits.txt", stream));
    EXPECT_EQ(zip.GetDataMap().at("digits.txt"), "0123456789");
}

TEST(ZipFile, WriteThenReadGivesIdenticalEntries)
{
    const ZipFile written = MakeArchive(kThreeFiles);
    const std::string bytes = Written(written);
    EXPECT_EQ(bytes.size(), EndRecordOffset() + 22);

    std::istringstream in(bytes);
    ZipFile read;
    read.ReadDirectory(in);
    EXPECT_EQ(read.GetDirectory(), written.GetDirectory());
    EXPECT_EQ(read.GetDataMap(), written.GetDataMap());

    // Writing what was read gives the same bytes again.
    EXPECT_EQ(Written(read), bytes);
}

TEST(ZipFile, WriteArchiveStartsAtTheBeginningOfTheStream)
{
    const ZipFile zip = MakeArchive(kThreeFiles);
    std::stringstream out;
    out << "stale content that a previous write left";
    zip.WriteArchive(out);
    EXPECT_EQ(out.str().substr(0, 4), "PK\x03\x04");
}

TEST(ZipFile, StandardUnzipToolAcceptsTheArchive)
{
    if (std::system("command -v unzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no unzip tool on this machine";
    TempFolder folder;
    const std::string path = folder / "export.zip";
    {
        std::ofstream file(path, std::ios::binary);
        MakeArchive(kThreeFiles).WriteArchive(file);
    }
    const std::string command = "unzip -t '" + path + "' > '" + (folder / "unzip.txt") + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << Norvane::testing::ReadWholeFile(folder / "unzip.txt");
    EXPECT_THAT(Norvane::testing::ReadWholeFile(folder / "unzip.txt"), HasSubstr("No errors detected"));
}

TEST(ZipFile, SameNameTwiceIsRefusedAndLeavesTheArchiveUnchanged)
{
    LogCapture log({"common", "internal"});
    ZipFile zip = MakeArchive({{"a.txt", "first"}});
    std::istringstream second("second");
    EXPECT_FALSE(zip.AddFile("a.txt", second));
    EXPECT_EQ(zip.GetDirectory().size(), 1u);
    EXPECT_EQ(zip.GetDataMap().at("a.txt"), "first");
    EXPECT_THAT(log.Text(), HasSubstr("This file a.txt is already in the ZipFile"));
}

TEST(ZipFile, UnsafeNamesAreRefusedWhenAdding)
{
    const char* unsafe[] = {"", "../evil.txt", "a/../../evil.txt", "a\\..\\evil.txt", "..",
                            "/etc/passwd", "\\Windows\\evil.dll", "C:\\evil.txt", "c:evil.txt"};
    for (const char* name : unsafe)
    {
        ZipFile zip;
        std::istringstream content("x");
        EXPECT_FALSE(zip.AddFile(name, content)) << name;
        EXPECT_TRUE(zip.GetDataMap().empty()) << name;
        EXPECT_TRUE(zip.GetDirectory().empty()) << name;
    }
    for (const char* name : {"a..b.txt", "..hidden", "bank/...", "Bank A/x.png"})
        EXPECT_TRUE(ZipFile::IsSafeEntryName(name)) << name;
}

TEST(ZipFile, EmptyStreamGivesAnEmptyArchiveAndAWarning)
{
    LogCapture log({"common", "internal"});
    for (const std::string& content : {std::string(), std::string("PK"), std::string("not a zip file at all")})
    {
        std::istringstream in(content);
        ZipFile zip;
        EXPECT_NO_THROW(zip.ReadDirectory(in));
        EXPECT_TRUE(zip.GetDirectory().empty());
        EXPECT_TRUE(zip.GetDataMap().empty());
    }
    EXPECT_THAT(log.Text(), HasSubstr("warning | there is no data in this zip, or it is corrupted"));
}

// A damaged archive: where the damage is, what the error says, and how many complete entries were
// read before it.
struct Damage
{
    const char* what;
    void (*apply)(std::string& bytes);
    const char* message; // the start of the error text, or all of it when `whole` is set
    size_t entriesKept;
    bool whole = false;
};

const Damage kDamages[] = {
    {"truncated in the data of the second file", [](std::string& b) { b.resize(LocalOffset(1) + 35); },
     "incorrect file format, zip file ends at", 0},
    {"truncated in the end record", [](std::string& b) { b.resize(b.size() - 5); },
     "incorrect file format, zip file ends at", 0},
    {"huge size in the first local header",
     [](std::string& b) { PatchU32(b, 18, 0xFFFFFFF0u); }, "incorrect file format, zip file ends at", 0},
    {"huge name length in the last central record",
     [](std::string& b) { PatchU16(b, CentralOffset(2) + 28, 0xFFFF); }, "incorrect file format, zip file ends at", 0},
    {"bad end record signature", [](std::string& b) { PatchU32(b, EndRecordOffset(), 0x06064B50u); },
     "incorrect file format, signature of end dir central in zip file is 101075792", 0},
    {"second disk", [](std::string& b) { PatchU16(b, EndRecordOffset() + 4, 1); },
     "We dont support more than one disk, this disk id is 1the central dir records start on disk 0", 0, true},
    {"entry counts differ",
     [](std::string& b) { PatchU16(b, EndRecordOffset() + 8, 2); },
     "We dont support more than one disk, this disk id is ", 0, true},
    {"more entries announced than recorded", [](std::string& b) {
         PatchU16(b, EndRecordOffset() + 8, 4);
         PatchU16(b, EndRecordOffset() + 10, 4);
     },
     "incorrect file format, signature of dir central in zip file is 101010256", 3},
    {"local header offset of the second entry points into data",
     [](std::string& b) { PatchU32(b, CentralOffset(1) + 42, 31); },
     "incorrect file format, signature of local header in zip file is ", 1},
    {"local CRC differs from the directory's",
     [](std::string& b) { PatchU32(b, LocalOffset(1) + 14, 7); },
     "incorrect local header always 7[", 1},
    {"data of the second file changed",
     [](std::string& b) { b[LocalOffset(1) + 30 + kThreeFiles[1].first.size() + 3] ^= 0x20; },
     "incorrect file format, CRC-32 of images/bank.png is ", 1},
    {"deflated entry", [](std::string& b) {
         PatchU16(b, LocalOffset(0) + 8, 8);
         PatchU16(b, CentralOffset(0) + 10, 8);
     },
     "unsupported zip entry Bank A/Preset 1.xml: compression method 8, only stored entries (method 0) can be read", 0},
    {"name leaving the extraction folder", [](std::string& b) {
         // "images/bank.png" becomes "../../bank.png"-like text of the same length
         const std::string evil = "../../../bank.p";
         b.replace(LocalOffset(1) + 30, evil.size(), evil);
         b.replace(CentralOffset(1) + 46, evil.size(), evil);
     },
     "incorrect file format, unsafe entry name in zip file: \"../../../bank.p\"", 1},
};

TEST(ZipFile, DamagedArchivesAreRefusedAndKeepTheCompleteEntriesBeforeTheDamage)
{
    const std::string good = Written(MakeArchive(kThreeFiles));
    for (const Damage& damage : kDamages)
    {
        SCOPED_TRACE(damage.what);
        LogCapture log({"common", "internal"});
        std::string bytes = good;
        damage.apply(bytes);
        std::istringstream in(bytes);
        ZipFile zip;
        try
        {
            zip.ReadDirectory(in);
            ADD_FAILURE() << "no exception";
        }
        catch (const CException& error)
        {
            const std::string message = damage.message;
            EXPECT_THAT(error.what(), StartsWith(damage.whole ? message + "(" : message));
            EXPECT_THAT(log.Text(), HasSubstr("error   | " + (damage.whole ? message + "\n" : message)));
        }
        ASSERT_EQ(zip.GetDirectory().size(), damage.entriesKept);
        ASSERT_EQ(zip.GetDataMap().size(), damage.entriesKept);
        for (size_t i = 0; i < damage.entriesKept; ++i)
            EXPECT_EQ(zip.GetDataMap().at(kThreeFiles[i].first), kThreeFiles[i].second);
        // What was kept is a consistent archive that can be written again.
        EXPECT_NO_THROW(Written(zip));
    }
}

TEST(ZipFile, LocalHeaderMismatchListsAllFiveFields)
{
    std::string bytes = Written(MakeArchive({{"a.txt", "abc"}}));
    PatchU16(bytes, 8, 8); // method in the local header only
    std::istringstream in(bytes);
    ZipFile zip;
    try
    {
        zip.ReadDirectory(in);
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        const std::string crc = std::to_string(ZipFile::UpdateCrc32(0, "abc"));
        EXPECT_THAT(error.what(), StartsWith("incorrect local header always 8[0]\n" + std::string(284, ' ')
                                             + "crc32, compressedsize, uncompressed, compressmethod, filename \n" + crc
                                             + "[" + crc + "]\n3[3]\n3[3]\n8[0]\na.txt[a.txt]\n"));
    }
}

TEST(ZipFile, ExtraFieldInALocalHeaderMisleadsTheWalk)
{
    // One entry whose local header carries a 4-byte extra field, as other zip tools write them.
    std::string bytes = Written(MakeArchive({{"a.txt", "abc"}}));
    const std::string extra("\x55\x54\x00\x00", 4);
    bytes.insert(30 + 5, extra);
    PatchU16(bytes, 28, 4);
    PatchU32(bytes, bytes.size() - 6, U32At(bytes, bytes.size() - 6) + 4);
    std::istringstream in(bytes);
    ZipFile zip;
    EXPECT_THROW(
        {
            try
            {
                zip.ReadDirectory(in);
            }
            catch (const CException& error)
            {
                EXPECT_THAT(error.what(), StartsWith("incorrect file format, signature of end dir central in zip file is "));
                throw;
            }
        },
        CException);
    EXPECT_TRUE(zip.GetDirectory().empty());
}

TEST(ZipFile, CentralDirectoryOffsetThatDisagreesWithTheWalkIsReportedAndIgnored)
{
    LogCapture log({"common", "internal"});
    std::string bytes = Written(MakeArchive(kThreeFiles));
    PatchU32(bytes, EndRecordOffset() + 16, 12345);
    std::istringstream in(bytes);
    ZipFile zip;
    zip.ReadDirectory(in);
    EXPECT_EQ(zip.GetDirectory().size(), 3u);
    EXPECT_THAT(log.Text(), HasSubstr("error   | the position of the central directory computed by parsing the file "
                                       "and the one using the end central dir are different"));
}

TEST(ZipFile, ArchiveOfAnotherToolWithStoredEntriesIsRead)
{
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 on this machine";
    TempFolder folder;
    const std::string path = folder / "other.zip";
    const std::string script = "import zipfile\n"
                               "with zipfile.ZipFile('" + path + "', 'w', zipfile.ZIP_STORED) as z:\n"
                               "    z.writestr('one.txt', 'first file')\n"
                               "    z.writestr('sub/two.bin', bytes(range(256)))\n";
    folder.Write("make.py", script);
    ASSERT_EQ(std::system(("python3 '" + (folder / "make.py") + "'").c_str()), 0);
    std::ifstream file(path, std::ios::binary);
    ZipFile zip;
    zip.ReadDirectory(file);
    ASSERT_EQ(zip.GetDirectory().size(), 2u);
    EXPECT_EQ(zip.GetDataMap().at("one.txt"), "first file");
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    EXPECT_EQ(zip.GetDataMap().at("sub/two.bin"), all);
}
