#include "libsndfile/include/SndfileWrapper.h"

#include "basictools/log/CLog.h"

#include <utf8.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Norvane {

namespace {

constexpr const char* kCategory = "audio_engine";

// The instance lives from its first successful creation to the end of the process. A failed
// creation leaves no instance behind, so the next caller tries again.
std::mutex gInstanceMutex;
std::unique_ptr<SndfileWrapper> gInstance;
std::atomic<SndfileWrapper*> gInstancePointer{nullptr};

std::string ToUtf8(const std::u16string& utf16)
{
    std::string utf8;
    try
    {
        utf8::utf16to8(utf16.begin(), utf16.end(), std::back_inserter(utf8));
    }
    catch (const utf8::exception&)
    {
        throw std::range_error("invalid UTF-16 in a sound file path");
    }
    return utf8;
}

} // namespace

SoundFileHandle::~SoundFileHandle()
{
    try
    {
        SndfileWrapper::close(*this);
    }
    catch (...)
    {
    }
}

template <typename Function>
void SndfileWrapper::Bind(std::function<Function>& member, const char* name)
{
    if (void* symbol = mLibrary.GetFunction(name))
        member = reinterpret_cast<Function*>(symbol);
}

SndfileWrapper::SndfileWrapper()
{
    // Throws the locator's "ERROR : unable to find libsndfile-2 folder" when there is no file.
    const std::string path = Resources::GetInstance()->GetSharedLibraryPath(kLibraryName);
    if (!mLibrary.LoadLib(path))
        throw std::runtime_error("ERROR : unable to load libsndfile at " + path + ": " + mLibrary.GetLastError());

    Bind(sf_open, "sf_open");
    Bind(sf_wchar_open, "sf_wchar_open");
    Bind(sf_close, "sf_close");
    Bind(sf_readf_float, "sf_readf_float");
    Bind(sf_seek, "sf_seek");
    Bind(sf_strerror, "sf_strerror");
    Bind(sf_writef_float, "sf_writef_float");
    Bind(sf_write_sync, "sf_write_sync");
    Bind(sf_get_chunk_iterator, "sf_get_chunk_iterator");
    Bind(sf_get_chunk_size, "sf_get_chunk_size");
    Bind(sf_get_chunk_data, "sf_get_chunk_data");
    Bind(sf_open_virtual, "sf_open_virtual");
    Bind(sf_command, "sf_command");
    Bind(sf_readf_short, "sf_readf_short");
}

SndfileWrapper::~SndfileWrapper()
{
    // The members point into the library: empty them before it goes.
    sf_open = nullptr;
    sf_wchar_open = nullptr;
    sf_close = nullptr;
    sf_readf_float = nullptr;
    sf_seek = nullptr;
    sf_strerror = nullptr;
    sf_writef_float = nullptr;
    sf_write_sync = nullptr;
    sf_get_chunk_iterator = nullptr;
    sf_get_chunk_size = nullptr;
    sf_get_chunk_data = nullptr;
    sf_open_virtual = nullptr;
    sf_command = nullptr;
    sf_readf_short = nullptr;
    mLibrary.Unload();
}

SndfileWrapper& SndfileWrapper::Instance()
{
    if (SndfileWrapper* instance = gInstancePointer.load(std::memory_order_acquire))
        return *instance;
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    if (!gInstance)
    {
        gInstance.reset(new SndfileWrapper());
        gInstancePointer.store(gInstance.get(), std::memory_order_release);
    }
    return *gInstance;
}

bool SndfileWrapper::IsLoaded() { return gInstancePointer.load(std::memory_order_acquire) != nullptr; }

bool SndfileWrapper::open(SoundFileHandle& handle, const std::u16string& path)
{
    return open_impl(Instance(), handle, path);
}

bool SndfileWrapper::open_impl(SndfileWrapper& library, SoundFileHandle& handle, const std::u16string& path)
{
    close(handle);
    if (path.empty() || path.front() == u'\0')
        return false;

    // Converted before anything is opened, so a bad path leaves the handle closed and untouched.
    const std::string utf8Path = ToUtf8(path);
    handle.mInfo = SF_INFO{};
    handle.mFile = library.sf_open(utf8Path.c_str(), kReadMode, &handle.mInfo);
    if (handle.mFile == nullptr)
    {
        NORVANE_LOG_LOC(kCategory, CLog::Error, "libsndfile error: ", lastError());
        return false;
    }
    CLog::Log(kCategory, CLog::Notice, "libsndfile: Opened sample file ", utf8Path);
    return true;
}

int SndfileWrapper::close(SoundFileHandle& handle)
{
    if (handle.mFile == nullptr)
        return 0;
    SNDFILE* file = handle.mFile;
    handle.mFile = nullptr;
    const int status = Instance().sf_close(file);
    if (status != 0)
        CLog::Log(kCategory, CLog::Error, "libsndfile: error while closing sample file");
    return status;
}

sf_count_t SndfileWrapper::readFloats(SoundFileHandle& handle, float* buffer, sf_count_t frames)
{
    SndfileWrapper& library = Instance();
    if (handle.mFile == nullptr || buffer == nullptr || frames <= 0)
        return 0;
    return library.sf_readf_float(handle.mFile, buffer, frames);
}

std::string SndfileWrapper::lastError()
{
    const char* text = Instance().sf_strerror(nullptr);
    return text ? text : std::string();
}

std::u16string SndfileWrapper::ToWide(const std::string& utf8)
{
    std::u16string utf16;
    try
    {
        utf8::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(utf16));
    }
    catch (const utf8::exception&)
    {
        throw std::range_error("invalid UTF-8: " + utf8);
    }
    return utf16;
}

} // namespace Norvane
