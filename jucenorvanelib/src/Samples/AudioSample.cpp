#include "jucenorvanelib/src/Samples/ISamplesManager.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Samples/PortableBinaryArchive.h"

#include <algorithm>
#include <exception>

namespace Norvane::JuceNorvaneLib {

namespace {
// Object tracking flag and class version written before the record.
constexpr int64_t kTrackingFlag = 0;
constexpr int64_t kClassVersion = 0;
} // namespace

ISamplesManager::AudioSample::AudioSample(std::string_view samplePath, int32_t indexer) : indexerId(indexer)
{
    path.Assign(samplePath);
}

std::string ISamplesManager::AudioSample::ToString(const AudioSample& sample)
{
    PortableBinaryWriter writer;
    writer.WriteInteger(kTrackingFlag);
    writer.WriteInteger(kClassVersion);
    for (const char c : sample.path.text)
        writer.WriteByte(static_cast<uint8_t>(c));
    writer.WriteInteger(static_cast<int64_t>(sample.path.length));
    writer.WriteInteger(sample.indexerId);
    writer.WriteInteger(sample.folderIndex);
    return writer.GetBytes();
}

ISamplesManager::AudioSample ISamplesManager::AudioSample::FromString(std::string_view bytes)
{
    AudioSample sample;
    if (bytes.empty() || bytes.front() == '\0')
        return sample;
    try
    {
        PortableBinaryReader reader(bytes);
        reader.ReadInteger(1); // tracking flag
        reader.ReadInteger(4); // class version: every version holds the same fields
        for (char& c : sample.path.text)
            c = static_cast<char>(reader.ReadByte());
        // A stored length beyond the text would make readers of the text run past it.
        sample.path.text[FixedString256::kMaxLength] = '\0';
        sample.path.length =
            std::min<uint64_t>(static_cast<uint64_t>(reader.ReadInteger(8)), FixedString256::kMaxLength);
        sample.indexerId = static_cast<int32_t>(reader.ReadInteger(4));
        sample.folderIndex = static_cast<int32_t>(reader.ReadInteger(4));
    }
    catch (const ArchiveError& error)
    {
        CLog::Log("parameters", CLog::Error,
                  "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", error.what());
    }
    catch (const std::exception& error)
    {
        CLog::Log("parameters", CLog::Error, "[AudioSample]: Unable to deserialize audio sample data with error : ",
                  error.what());
    }
    catch (...)
    {
        CLog::Log("parameters", CLog::Error, "[AudioSample]: Unable to deserialize audio sample data");
    }
    return sample;
}

} // namespace Norvane::JuceNorvaneLib
