// ReplacingFileWriter: writes a file so that readers only ever see the old content or the whole
// new one. The content goes to a fresh temporary file in the target's folder (a hidden name with a
// random suffix); Finish flushes it and syncs its data to the disk, the caller may then check the
// temporary file (TemporaryPath), and Commit renames it over the target. A writer that is destroyed
// before Commit succeeded removes its temporary file, so any failure leaves the target as it was.
//
// A target that exists and is not writable (no write permission for this process, or no write
// permission bit at all, which marks a file the user made read-only even when the process runs
// with full rights) is never replaced: Open fails.
//
// One writer per file and thread; different writers may run at once on different targets.
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

namespace Norvane::platform {

class ReplacingFileWriter
{
public:
    explicit ReplacingFileWriter(std::filesystem::path target);
    ~ReplacingFileWriter();
    ReplacingFileWriter(const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

    // Creates the temporary file (the target's folder must exist). False when the target is a
    // read-only file or the temporary file cannot be created.
    bool Open();
    // The stream to write the content to; valid after a successful Open.
    std::ostream& Stream() { return mStream; }
    // Closes the stream and syncs the temporary file. False when anything written failed.
    bool Finish();
    // Renames the finished temporary file over the target. False (temporary removed, target
    // untouched) when the rename fails.
    bool Commit();

    const std::filesystem::path& TemporaryPath() const { return mTemporary; }
    const std::filesystem::path& Target() const { return mTarget; }

    // Open, write `content`, Finish and Commit in one go.
    static bool WriteWhole(const std::filesystem::path& target, std::string_view content);
    // Whether `path` exists and may not be replaced (see above).
    static bool IsReadOnlyFile(const std::filesystem::path& path);

private:
    void RemoveTemporary();

    std::filesystem::path mTarget;
    std::filesystem::path mTemporary;
    std::ofstream mStream;
    bool mFinished = false;
    bool mCommitted = false;
};

} // namespace Norvane::platform
