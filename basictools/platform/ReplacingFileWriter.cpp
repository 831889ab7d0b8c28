#include "basictools/platform/ReplacingFileWriter.h"

#include "basictools/stlutils/StlUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Norvane::platform {
namespace {

// The data must be on the disk before the rename makes it the target's: otherwise a crash could
// leave the new name on an empty file. (The rename itself is atomic; syncing the folder as well
// would only make it durable sooner, at twice the cost.)
bool SyncFileToDisk(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

ReplacingFileWriter::ReplacingFileWriter(std::filesystem::path target) : mTarget(std::move(target))
{
}

ReplacingFileWriter::~ReplacingFileWriter()
{
    if (!mCommitted)
        RemoveTemporary();
}

bool ReplacingFileWriter::IsReadOnlyFile(const std::filesystem::path& path)
{
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::access(path.c_str(), W_OK) != 0;
}

bool ReplacingFileWriter::Open()
{
    if (IsReadOnlyFile(mTarget))
        return false;
    const std::filesystem::path folder = mTarget.has_parent_path() ? mTarget.parent_path() : std::filesystem::path(".");
    // A hidden, short name: it never looks like a preset to a folder scan and never exceeds the
    // file-name limit, whatever the target's name.
    for (int attempt = 0; attempt < 16 && mTemporary.empty(); ++attempt)
    {
        const std::filesystem::path candidate = folder / stlutils::FillRandomHex(".saving-%%%%%%%%%%%%");
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            ::close(fd);
            mTemporary = candidate;
        }
        else if (errno != EEXIST)
            return false;
    }
    if (mTemporary.empty())
        return false;
    mStream.open(mTemporary, std::ios::out | std::ios::binary | std::ios::trunc);
    return mStream.is_open();
}

bool ReplacingFileWriter::Finish()
{
    if (!mStream.is_open())
        return false;
    mStream.flush();
    bool written = mStream.good();
    mStream.close();
    written = written && !mStream.fail();
    mFinished = written && SyncFileToDisk(mTemporary);
    return mFinished;
}

bool ReplacingFileWriter::Commit()
{
    if (!mFinished || mCommitted)
        return false;
    std::error_code error;
    std::filesystem::rename(mTemporary, mTarget, error);
    if (error)
    {
        RemoveTemporary();
        return false;
    }
    mCommitted = true;
    return true;
}

bool ReplacingFileWriter::WriteWhole(const std::filesystem::path& target, std::string_view content)
{
    ReplacingFileWriter writer(target);
    if (!writer.Open())
        return false;
    writer.Stream().write(content.data(), static_cast<std::streamsize>(content.size()));
    return writer.Finish() && writer.Commit();
}

void ReplacingFileWriter::RemoveTemporary()
{
    if (mStream.is_open())
        mStream.close();
    if (mTemporary.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(mTemporary, ignored);
}

} // namespace Norvane::platform
