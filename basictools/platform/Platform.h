// The platform layer: the one place where the tree asks the operating system for folders,
// module paths, run-time libraries, thread names and ids, and console or debugger output.
//
// Folders: the program-data root is $KESTREL_PROGRAMDATA when set (tests always set it to a
// temporary folder), else $XDG_DATA_HOME, else ~/.local/share. The desktop is $KESTREL_DESKTOP,
// else $XDG_DESKTOP_DIR, else ~/Desktop. Paths have no trailing separator.
// All functions are thread-safe. None is meant for the audio thread.
#pragma once

#include <cstdint>
#include <string>

namespace Norvane::platform {

enum class KnownFolder { ProgramData, Desktop };

// Fills `path` with the folder and returns true; false (path unchanged) when it cannot be found.
bool GetKnownFolder(KnownFolder folder, std::string& path);

// Full path of the shared object (or executable) that holds `addressInModule`; empty on failure.
std::string GetModulePath(const void* addressInModule);
// Full path of the process's executable; empty on failure.
std::string GetExecutablePath();

// Run-time libraries. A name from data written with ".dll" is mapped to ".so" by MapLibraryName.
using LibraryHandle = void*;
std::string MapLibraryName(const std::string& path);
LibraryHandle OpenLibrary(const std::string& path, std::string& error); // RTLD_NOW | RTLD_LOCAL
void* FindSymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);

// Names the calling thread (cut to the 15 characters the system keeps).
void SetCurrentThreadName(const std::string& utf8Name);
// The system id of the calling thread.
uint32_t GetCurrentThreadId();

// Text for a debugger: written to stderr only when $KESTREL_DEBUG_OUTPUT is set, else dropped.
void DebugOutput(const std::string& text);
// A console for log lines: the process's own standard output stands in for an attached console.
bool AttachConsole();

bool PathExists(const std::string& path);

} // namespace Norvane::platform
