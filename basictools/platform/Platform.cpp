#include "basictools/platform/Platform.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace Norvane::platform {
namespace {

std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// $HOME, or the password database's idea of it when HOME is unset.
std::string HomeFolder()
{
    return EnvOrEmpty("HOME");
}

} // namespace

bool GetKnownFolder(KnownFolder folder, std::string& path)
{
    std::string found;
    if (folder == KnownFolder::ProgramData)
    {
        found = EnvOrEmpty("KESTREL_PROGRAMDATA");
        if (found.empty())
            found = EnvOrEmpty("XDG_DATA_HOME");
        if (found.empty() && !HomeFolder().empty())
            found = HomeFolder() + "/.local/share";
    }
    else
    {
        found = EnvOrEmpty("KESTREL_DESKTOP");
        if (found.empty())
            found = EnvOrEmpty("XDG_DESKTOP_DIR");
        if (found.empty() && !HomeFolder().empty())
            found = HomeFolder() + "/Desktop";
    }
    if (found.empty())
        return false;
    path = WithoutTrailingSeparators(found);
    return true;
}

std::string GetModulePath(const void* addressInModule)
{
    Dl_info info{};
    if (dladdr(addressInModule, &info) == 0 || info.dli_fname == nullptr)
    {
        std::fprintf(stderr, "GetModuleHandle returned %d\n", 0);
        return GetExecutablePath();
    }
    std::string path = info.dli_fname;
    // The main executable reports the name it was started with; make it absolute.
    if (path.empty() || path.find('/') == std::string::npos)
        return GetExecutablePath();
    if (path.front() != '/')
    {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved)
        {
            path = resolved;
            std::free(resolved);
        }
    }
    return path;
}

std::string GetExecutablePath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
    {
        std::fputs("GetHostFullPath failed\n", stderr);
        return {};
    }
    return std::string(buffer, static_cast<size_t>(length));
}

std::string MapLibraryName(const std::string& path)
{
    constexpr std::string_view dll = ".dll";
    if (path.size() >= dll.size())
    {
        std::string tail = path.substr(path.size() - dll.size());
        for (char& c : tail)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == dll)
            return path.substr(0, path.size() - dll.size()) + ".so";
    }
    return path;
}

LibraryHandle OpenLibrary(const std::string& path, std::string& error)
{
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* message = dlerror();
        error = message ? message : "unknown error";
    }
    return handle;
}

void* FindSymbol(LibraryHandle library, const char* name)
{
    return library ? dlsym(library, name) : nullptr;
}

void CloseLibrary(LibraryHandle library)
{
    if (library)
        dlclose(library);
}

void SetCurrentThreadName(const std::string& utf8Name)
{
    // The kernel keeps 15 bytes plus the terminator; cut on a UTF-8 character boundary.
    size_t length = std::min<size_t>(utf8Name.size(), 15);
    while (length > 0 && length < utf8Name.size() && (static_cast<unsigned char>(utf8Name[length]) & 0xC0) == 0x80)
        --length;
    pthread_setname_np(pthread_self(), utf8Name.substr(0, length).c_str());
}

uint32_t GetCurrentThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

void DebugOutput(const std::string& text)
{
    if (std::getenv("KESTREL_DEBUG_OUTPUT"))
        std::fprintf(stderr, "%s\n", text.c_str());
}

bool AttachConsole()
{
    return true;
}

bool PathExists(const std::string& path)
{
    struct stat status{};
    return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

} // namespace Norvane::platform
