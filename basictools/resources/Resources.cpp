#include "basictools/resources/Resources.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/stlutils/StlUtils.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace Norvane {
namespace {

constexpr const char* kCategory = "description";

std::string WithoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder that holds `path` (trailing separators are dropped first); empty when there is none.
std::string ParentFolder(const std::string& path)
{
    const std::string trimmed = WithoutTrailingSlashes(path);
    const size_t last = trimmed.rfind('/');
    return last == std::string::npos ? std::string() : trimmed.substr(0, last);
}

std::string LastElement(const std::string& path)
{
    const std::string trimmed = WithoutTrailingSlashes(path);
    const size_t last = trimmed.rfind('/');
    return last == std::string::npos ? trimmed : trimmed.substr(last + 1);
}

std::string ProductNameOf(const std::string& modulePath)
{
    std::string name = LastElement(modulePath);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name == "Orrery 3" ? std::string("Orrery 4") : name;
}

bool IsAbsoluteName(const std::string& name)
{
    return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
}

std::string ProgramDataFromPlatform()
{
    std::string path;
    const bool found = stlutils::GetKnownFolderPath(platform::KnownFolder::ProgramData, path);
    CLog::Log(kCategory, CLog::Info, "[CONF] ProgramData Path : ", path);
    if (!found)
        CLog::Log(kCategory, CLog::Error, "[CONF] ProgramData not found - Path : ", path);
    return path;
}

} // namespace

Resources::Resources() : Resources(GetModulePath(), ProgramDataFromPlatform()) {}

Resources::Resources(std::string modulePath, std::string programData)
    : mProgramDataPath(WithoutTrailingSlashes(std::move(programData))), mModulePath(std::move(modulePath))
{
    CLog::Log(kCategory, CLog::Notice, "[CONF] GetDyLibFullPath filename:", mModulePath);
    if (!mModulePath.empty())
    {
        mProductName = ProductNameOf(mModulePath);
        CLog::Log(kCategory, CLog::Notice, "[CONF] productname:", mProductName);
    }
    else
    {
        CLog::Log(kCategory, CLog::Notice, "[CONF] DyLibFullPath not found - Path : ");
    }
}

std::string Resources::GetModulePath()
{
    static const char anchor = 0;
    return platform::GetModulePath(&anchor);
}

std::string Resources::GetHostPath()
{
    return platform::GetExecutablePath();
}

bool Resources::IsTestHost()
{
    return IsTestHostName(GetHostPath());
}

bool Resources::IsTestHostName(const std::string& executablePath)
{
    std::string baseName = executablePath.substr(executablePath.find_last_of("/\\") + 1);
    const size_t dot = baseName.rfind('.');
    if (dot != std::string::npos && dot != 0)
        baseName.erase(dot);
    return baseName == "wrapperlibtests" || baseName == "libwrapperlibtests";
}

std::string Resources::DevelopmentRoot() const
{
    return ParentFolder(ParentFolder(ParentFolder(mModulePath)));
}

void Resources::BuildSearchList()
{
    const std::string moduleFolder = ParentFolder(mModulePath);
    const std::string parent = ParentFolder(moduleFolder);
    const std::string developmentRoot = ParentFolder(parent);

    mSearchList.push_back(moduleFolder + "/");
    CLog::Log(kCategory, CLog::Notice, "[CONF] Get Current Binary Folder absolute path:", mSearchList.back());
    mSearchList.push_back(moduleFolder + "/resources/");
    mSearchList.push_back(parent + "/resources/");
    mSearchList.push_back(parent + "/");
    mSearchList.push_back(std::string());
    mSearchList.push_back(developmentRoot + "/data/resources/");
    CLog::Log(kCategory, CLog::Notice, "[CONF] Get Working copy resources folder:", mSearchList.back());
    const std::string productFolder = mProgramDataPath + "/Norvane/" + mProductName + "/";
    mSearchList.push_back(productFolder);
    CLog::Log(kCategory, CLog::Notice, "[CONF] Get Program Data Product Absolute path:", productFolder);
    mSearchList.push_back(productFolder + "resources/");
}

void Resources::EnsureSearchList()
{
    if (mSearchListBuilt.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mSearchListBuilt.load(std::memory_order_relaxed))
    {
        BuildSearchList();
        mSearchListBuilt.store(true, std::memory_order_release);
    }
}

std::vector<std::string> Resources::GetSearchList()
{
    EnsureSearchList();
    std::lock_guard<std::mutex> lock(mMutex);
    return mSearchList;
}

void Resources::SetResourcesFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mResourcesFolder = folder;
    if (!mResourcesFolder.empty() && mResourcesFolder.back() != '/')
        mResourcesFolder += '/';
}

std::string Resources::GetResourcesFolder()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        folder = mResourcesFolder;
    }
    if (folder.empty())
        CLog::Log(kCategory, CLog::Error, "Resources Folder not yet defined");
    return folder;
}

void Resources::AddNewResourcesPath(const std::string& folder)
{
    CLog::Log(kCategory, CLog::Info, "AddNewResourcesPath : ", folder);
    EnsureSearchList();
    if (folder.empty())
        return;
    std::string entry = folder;
    if (entry.back() != '/')
        entry += '/';
    std::lock_guard<std::mutex> lock(mMutex);
    std::erase(mSearchList, entry);
    mSearchList.insert(mSearchList.begin(), entry);
    mResourcesFolder = entry;
}

bool Resources::FindFile(const std::string& name, std::string& folder, bool warn)
{
    const int notFoundLevel = warn ? CLog::Warning : CLog::Info;
    if (IsAbsoluteName(name))
    {
        folder.clear();
        if (platform::PathExists(name))
            return true;
        CLog::Log(kCategory, notFoundLevel, "[CONF] File not found: ", name);
        return false;
    }

    std::string resourcesFolder;
    std::vector<std::string> searchList;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        resourcesFolder = mResourcesFolder;
        searchList = mSearchList;
    }
    if (platform::PathExists(resourcesFolder + name))
    {
        folder = resourcesFolder;
        CLog::Log(kCategory, CLog::Info, "[CONF] File found on ", resourcesFolder + name);
        return true;
    }
    std::string candidates;
    for (const std::string& entry : searchList)
    {
        const std::string candidate = entry + name;
        if (platform::PathExists(candidate))
        {
            folder = entry;
            CLog::Log(kCategory, CLog::Info, "[CONF] File found on ", candidate);
            return true;
        }
        candidates += candidate + "\n";
    }
    CLog::Log(kCategory, notFoundLevel, "[CONF] File not found on ", candidates);
    return false;
}

std::string Resources::GetSharedFolder()
{
    const std::string programDataShared = mProgramDataPath + "/Norvane/Shared/";
    const std::string developmentShared = DevelopmentRoot() + "/data/Shared/";
    if (platform::PathExists(developmentShared))
        return developmentShared;
    if (platform::PathExists(programDataShared))
        return programDataShared;
    throw std::runtime_error("ERROR : unable to find Shared folder");
}

std::string Resources::GetSharedPacksImagesFolder()
{
    return GetSharedFolder() + "/images/sornet8_images/packs";
}

std::string Resources::FindSharedLibraryFolder(const std::string& libraryName)
{
    const std::string resources = GetResourcesFolder();
    const std::string developmentRoot = DevelopmentRoot();
    const std::string file = "x64/" + libraryName + ".dll";
    // Never the current directory: a library there could be anybody's.
    const std::string candidates[] = {
        resources.empty() ? developmentRoot + "/data/Shared/" + file : resources + "../Shared/" + file,
        developmentRoot + "/Shared/" + file,
        developmentRoot + "/../../Shared/" + file,
        GetResourcesFolder() + "../../Shared/" + file,
        mProgramDataPath + "/Norvane/Shared/" + file,
    };
    for (const std::string& candidate : candidates)
    {
        const std::string path = platform::MapLibraryName(candidate);
        if (platform::PathExists(path))
            return ParentFolder(path);
    }
    throw std::runtime_error("ERROR : unable to find " + libraryName + " folder");
}

std::string Resources::GetSharedLibraryPath(const std::string& libraryName)
{
    return platform::MapLibraryName(FindSharedLibraryFolder(libraryName) + "/" + libraryName + ".dll");
}

bool Resources::IsInDataFolder(const std::string& path, std::string& folder)
{
    const std::string parent = ParentFolder(path);
    if (LastElement(parent) == "data")
    {
        folder = ParentFolder(parent);
        return true;
    }
    folder = parent;
    return false;
}

bool DynamicLibrary::LoadLib(const std::string& path)
{
    Unload();
    mHandle = platform::OpenLibrary(platform::MapLibraryName(path), mLastError);
    return mHandle != nullptr;
}

void DynamicLibrary::Unload()
{
    platform::CloseLibrary(mHandle);
    mHandle = nullptr;
    mLastError.clear();
}

void* DynamicLibrary::GetFunction(const char* name) const
{
    return platform::FindSymbol(mHandle, name);
}

namespace {

struct LoaderEntry
{
    std::mutex mutex;
    int status = MultiThreadLoader::NotLoaded;
};

struct LoaderRegistry
{
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<LoaderEntry>> entries;
};

LoaderRegistry& Registry()
{
    static LoaderRegistry registry;
    return registry;
}

} // namespace

int MultiThreadLoader::Load(const std::string& fileName, void* context)
{
    LoaderEntry* entry = nullptr;
    std::unique_lock<std::mutex> entryLock;
    {
        LoaderRegistry& registry = Registry();
        std::lock_guard<std::mutex> registryLock(registry.mutex);
        auto& slot = registry.entries[fileName];
        if (!slot)
            slot = std::make_unique<LoaderEntry>();
        entry = slot.get();
        entryLock = std::unique_lock<std::mutex>(entry->mutex);
    }
    if (entry->status == NotLoaded)
    {
        mFileName = fileName;
        try
        {
            entry->status = ReadContent(context);
        }
        catch (const std::exception& error)
        {
            CLog::Log(kCategory, CLog::Error, "[XML] Error on parse file ", fileName, " : ", error.what());
            entry->status = Failed;
        }
        catch (...)
        {
            CLog::Log(kCategory, CLog::Error, "[XML] Error on parse file ", fileName);
            entry->status = Failed;
        }
    }
    return entry->status;
}

namespace {
std::mutex gInstanceCountMutex;
int gInstanceCount = 0;
} // namespace

void LoadLogConf()
{
    std::lock_guard<std::mutex> lock(gInstanceCountMutex);
    if (gInstanceCount == 0)
    {
        Resources* resources = Resources::GetInstance();
        resources->EnsureSearchList();
        std::string folder;
        if (resources->FindFile("log.conf", folder, true))
        {
            CLog* log = CLog::GetInstance();
            std::lock_guard<std::mutex> logLock(log->GetMutex());
            log->InitLog(folder + "log.conf", std::string(), true);
        }
    }
    ++gInstanceCount;
}

void ReleaseLogConf()
{
    std::lock_guard<std::mutex> lock(gInstanceCountMutex);
    if (gInstanceCount > 0 && --gInstanceCount == 0)
        CSingleton<CLog>::DestroyInstance();
}

void SetCurrentThreadName(const std::string& utf8Name)
{
    platform::SetCurrentThreadName(utf8Name);
}

} // namespace Norvane
