#include "wrapperlib/src/VST3/ModuleEntry.h"

#include "basictools/resources/Resources.h"

#include <mutex>

namespace Norvane::WrapperLib {

namespace {
std::mutex gModuleMutex;
int gModuleCounter = 0;
void* gModuleHandle = nullptr;
} // namespace

bool EnterModule(void* sharedLibraryHandle)
{
    std::lock_guard<std::mutex> lock(gModuleMutex);
    if (++gModuleCounter == 1)
        gModuleHandle = sharedLibraryHandle;
    return true;
}

bool ExitModule()
{
    std::lock_guard<std::mutex> lock(gModuleMutex);
    if (gModuleCounter <= 0)
        return false;
    if (--gModuleCounter == 0)
    {
        gModuleHandle = nullptr;
        // The host unloads the module next: the module-wide singletons go with it (a module loaded
        // again, or entered again, makes them anew).
        Resources::DestroyInstance();
    }
    return true;
}

void* GetModuleHandle()
{
    std::lock_guard<std::mutex> lock(gModuleMutex);
    return gModuleHandle;
}

} // namespace Norvane::WrapperLib
