// The plug-in module's entry and exit on Linux (the VST3 SDK's linuxmain): hosts call ModuleEntry
// with the dlopen handle after loading the module and ModuleExit before unloading it, in pairs.
// The first entry keeps the handle; the last exit forgets it and deletes the module-wide
// singletons (the resource list), which would otherwise outlive the unloaded module. An exit
// without an entry fails.
//
// The exported C functions live in the product's module sources (symbols of static libraries
// are not exported); they forward here.
//
// Threading: the host's main thread.
#pragma once

namespace Norvane::WrapperLib {

bool EnterModule(void* sharedLibraryHandle);
bool ExitModule();
// The handle the host passed to the first ModuleEntry; null outside an entry/exit pair.
void* GetModuleHandle();

} // namespace Norvane::WrapperLib
