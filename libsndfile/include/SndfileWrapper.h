// Norvane::SndfileWrapper: the process-wide run-time binding of libsndfile.
//
// libsndfile is not linked: on first use the wrapper loads the library named "libsndfile-2" from
// the maker's shared folder (found by Norvane::Resources, with the platform's library extension)
// and binds its entry points by name. Until an audio file is actually needed nothing is loaded.
// When the library is missing or does not load, every operation throws std::runtime_error (the
// locator's "ERROR : unable to find libsndfile-2 folder", or "ERROR : unable to load libsndfile
// at <path>: <reason>") and the next use tries again.
//
// Files are read through a SoundFileHandle that the caller owns, one per open file. Paths are
// UTF-16; on this platform libsndfile has no wide-character open, so they reach sf_open as UTF-8.
// Messages go to the log category "audio_engine".
//
// Threading: the instance is created once, thread-safely, and is read-only afterwards. Different
// handles may be used on different threads; one handle must not be used by two threads at once.
// Opening and closing log and touch the file system: not for the audio thread.
#pragma once

#include "basictools/resources/Resources.h"

#include <sndfile.h> // types only; the functions are reached through the bound members

#include <functional>
#include <string>

namespace Norvane {

// One sound file opened for reading. Closing it (or destroying it) releases the libsndfile handle.
class SoundFileHandle
{
public:
    SoundFileHandle() = default;
    ~SoundFileHandle();
    SoundFileHandle(const SoundFileHandle&) = delete;
    SoundFileHandle& operator=(const SoundFileHandle&) = delete;

    bool IsOpen() const { return mFile != nullptr; }
    // The file's format as libsndfile reported it when opening: frames, sample rate, channels...
    const SF_INFO& GetInfo() const { return mInfo; }

private:
    friend class SndfileWrapper;

    SNDFILE* mFile = nullptr;
    SF_INFO mInfo{};
};

class SndfileWrapper
{
public:
    static constexpr const char* kLibraryName = "libsndfile-2";
    static constexpr int kReadMode = 0x10; // SFM_READ

    // Opens the file for reading. The handle is closed first if it was open. An empty path opens
    // nothing. False, with libsndfile's reason logged, when the file cannot be opened.
    static bool open(SoundFileHandle& handle, const std::u16string& path);
    // Closes the handle if it is open; returns libsndfile's status (0 = success). The handle is
    // closed afterwards in every case.
    static int close(SoundFileHandle& handle);
    // Reads up to `frames` interleaved frames as floats; returns the frames read (fewer at the end
    // of the file, 0 after it or on a closed handle).
    static sf_count_t readFloats(SoundFileHandle& handle, float* buffer, sf_count_t frames);
    // libsndfile's text for the last error not tied to a handle (a failed open).
    static std::string lastError();
    // UTF-8 to UTF-16; invalid UTF-8 throws std::range_error. Needs no library.
    static std::u16string ToWide(const std::string& utf8);

    // True once the library has been loaded in this process.
    static bool IsLoaded();

    ~SndfileWrapper();
    SndfileWrapper(const SndfileWrapper&) = delete;
    SndfileWrapper& operator=(const SndfileWrapper&) = delete;

private:
    SndfileWrapper();
    static SndfileWrapper& Instance();
    static bool open_impl(SndfileWrapper& library, SoundFileHandle& handle, const std::u16string& path);

    template <typename Function>
    void Bind(std::function<Function>& member, const char* name);

public:
    // The bound entry points, empty when the library lacks one (calling an empty one throws
    // std::bad_function_call). sf_wchar_open exists only in the Windows build of libsndfile.
    std::function<SNDFILE*(const char*, int, SF_INFO*)> sf_open;
    std::function<SNDFILE*(const wchar_t*, int, SF_INFO*)> sf_wchar_open;
    std::function<int(SNDFILE*)> sf_close;
    std::function<sf_count_t(SNDFILE*, float*, sf_count_t)> sf_readf_float;
    std::function<sf_count_t(SNDFILE*, sf_count_t, int)> sf_seek;
    std::function<const char*(SNDFILE*)> sf_strerror;
    std::function<sf_count_t(SNDFILE*, const float*, sf_count_t)> sf_writef_float;
    std::function<void(SNDFILE*)> sf_write_sync;
    std::function<SF_CHUNK_ITERATOR*(SNDFILE*, const SF_CHUNK_INFO*)> sf_get_chunk_iterator;
    std::function<int(const SF_CHUNK_ITERATOR*, SF_CHUNK_INFO*)> sf_get_chunk_size;
    std::function<int(const SF_CHUNK_ITERATOR*, SF_CHUNK_INFO*)> sf_get_chunk_data;
    std::function<SNDFILE*(SF_VIRTUAL_IO*, int, SF_INFO*, void*)> sf_open_virtual;
    std::function<int(SNDFILE*, int, void*, int)> sf_command;
    std::function<sf_count_t(SNDFILE*, short*, sf_count_t)> sf_readf_short;

private:
    DynamicLibrary mLibrary;
};

} // namespace Norvane
