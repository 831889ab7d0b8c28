// Norvane::Resources: where a module's files are.
//
// Knows the program-data folder, the path and folder of the module that carries this code, a
// product name taken from that module's file name, and an ordered search list of resource folders.
// FindFile looks a relative name up in the resources folder, then in each folder of the list.
// It also finds the maker's shared folder and the run-time libraries kept in its "x64" folder.
//
// Paths are real paths of this platform: "/" separates, a leading "/" makes a name absolute, and
// every folder in the list ends in "/". Names from data written with ".dll" are mapped to the
// platform's ".so" when a library path is resolved.
//
// Threading: the search list and the resources folder change only under the instance's mutex;
// lookups copy them under it and search outside it. Not for the audio thread.
#pragma once

#include "basictools/log/CSingleton.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Norvane {

class Resources : public CSingleton<Resources>
{
public:
    // Describes this module from the platform: its own path and the program-data folder.
    Resources();
    // For tests: a module at `modulePath` on a machine whose program-data folder is `programData`.
    Resources(std::string modulePath, std::string programData);
    ~Resources() override = default;

    static std::string GetModulePath();
    static std::string GetHostPath();
    // True when the running executable is the wrapper library's own test host: its base name
    // (without extension) is "wrapperlibtests" or "libwrapperlibtests". Checks that only make
    // sense inside a real plug-in host are skipped there.
    static bool IsTestHost();
    static bool IsTestHostName(const std::string& executablePath);

    const std::string& GetProgramDataPath() const { return mProgramDataPath; }
    const std::string& GetProductName() const { return mProductName; }
    const std::string& GetModuleFilePath() const { return mModulePath; }
    std::vector<std::string> GetSearchList();

    void SetResourcesFolder(const std::string& folder);
    std::string GetResourcesFolder();
    void AddNewResourcesPath(const std::string& folder);
    void EnsureSearchList();

    // On success `folder` receives the folder the file was found in (empty for an absolute name),
    // so that folder + name is the full path.
    bool FindFile(const std::string& name, std::string& folder, bool warn);

    std::string GetSharedFolder();
    std::string GetSharedPacksImagesFolder();
    std::string FindSharedLibraryFolder(const std::string& libraryName);
    std::string GetSharedLibraryPath(const std::string& libraryName);

    static bool IsInDataFolder(const std::string& path, std::string& folder);

private:
    void BuildSearchList();
    std::string DevelopmentRoot() const; // two levels above the module's folder

    std::string mProgramDataPath;
    std::string mModulePath;
    std::string mProductName;
    std::vector<std::string> mSearchList;
    std::string mResourcesFolder;
    std::mutex mMutex;
    std::atomic<bool> mSearchListBuilt{false};
};

// A run-time loaded library.
class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { Unload(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool LoadLib(const std::string& path);
    void Unload();
    bool IsLoaded() const { return mHandle != nullptr; }
    void* GetFunction(const char* name) const;
    const std::string& GetLastError() const { return mLastError; }

private:
    void* mHandle = nullptr;
    std::string mLastError;
};

// Base of loaders of one file: whichever thread asks first loads it, the others wait for and
// share its status. Status: 0 not loaded yet, 1 loaded, 2 failed; 1 and 2 are final for the process.
class MultiThreadLoader
{
public:
    enum Status : int { NotLoaded = 0, Loaded = 1, Failed = 2 };

    virtual ~MultiThreadLoader() = default;
    virtual int ReadContent(void* context) = 0;

    int Load(const std::string& fileName, void* context);

protected:
    std::string mFileName;
};

// Counts a new plug-in object; the first of the process loads "log.conf" through the search list.
void LoadLogConf();
// The counterpart, called when a plug-in object goes: the last one destroys the logger.
void ReleaseLogConf();

void SetCurrentThreadName(const std::string& utf8Name);

} // namespace Norvane
