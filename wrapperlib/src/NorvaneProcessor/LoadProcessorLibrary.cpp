#include "wrapperlib/src/NorvaneProcessor/LoadProcessorLibrary.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"

#include <cstring>
#include <exception>
#include <fstream>

namespace Norvane::WrapperLib {

using namespace Norvane::Processor;

namespace {

constexpr const char* kCategory = "process";

/// A factory text field read up to its terminator, never past its 256 bytes.
std::string FactoryText(const char (&field)[IProcessorFactory::kTextSize])
{
    return std::string(field, strnlen(field, IProcessorFactory::kTextSize));
}

GetProcessorFactoryFunction FindEntryPoint(const DynamicLibrary& library, const char* name)
{
    return reinterpret_cast<GetProcessorFactoryFunction>(library.GetFunction(name));
}

} // namespace

ProcessorFactoryPair LoadProcessorLibrary(DynamicLibrary& library, const std::string& path)
{
    // Freed before anything else, so that a failed reload leaves no module in the handle.
    if (library.IsLoaded())
        library.Unload();

    std::unique_ptr<IProcessorFactory> preProcessorFactory;
    try
    {
        CLog::Log(kCategory, CLog::Notice, "Loading PlugIn ", path, "...");

        // Only asks whether the file is there; the handle maps the name the same way when loading.
        if (!std::ifstream(platform::MapLibraryName(path), std::ios::binary))
        {
            CLog::Log(kCategory, CLog::Error, "Library not found - Path = ", path);
            return {};
        }
        if (!library.LoadLib(path))
        {
            CLog::Log(kCategory, CLog::Error, "Library not loaded - Path = ", path, " Error : ",
                      library.GetLastError());
            return {};
        }
        CLog::Log(kCategory, CLog::Info, "Loaded.");

        const GetProcessorFactoryFunction getFactory = FindEntryPoint(library, kGetProcessorFactoryName);
        const GetProcessorFactoryFunction getPreFactory = FindEntryPoint(library, kGetPreProcessorFactoryName);
        if (getFactory == nullptr)
        {
            CLog::Log(kCategory, CLog::Error, "Factory Create Error : ", library.GetLastError());
            return {};
        }
        CLog::Log(kCategory, CLog::Info, "Factory Create Ptr found.");

        if (getPreFactory != nullptr)
            preProcessorFactory.reset(getPreFactory());
        std::unique_ptr<IProcessorFactory> factory(getFactory());
        if (!factory)
        {
            CLog::Log(kCategory, CLog::Error, "ERROR : Factory could not be created");
            return {};
        }

        CLog::Log(kCategory, CLog::Info, "Factory loaded");
        CLog::Log(kCategory, CLog::Info, " -- Version : ", FactoryText(factory->mVersion));
        CLog::Log(kCategory, CLog::Info, " -- Vendor  : ", FactoryText(factory->mVendor));
        CLog::Log(kCategory, CLog::Info, " -- Name    : ", FactoryText(factory->mName));

        ProcessorFactoryPair pair;
        pair.mPreProcessorFactory = std::move(preProcessorFactory);
        pair.mProcessorFactory = std::move(factory);
        return pair;
    }
    catch (...)
    {
        // The pre-processor factory made before the fault goes with preProcessorFactory.
        try
        {
            CLog::Log(kCategory, CLog::Error, "ERROR : exception caught");
        }
        catch (...)
        {
        }
        return {};
    }
}

} // namespace Norvane::WrapperLib
