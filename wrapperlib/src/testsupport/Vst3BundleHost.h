// An in-process VST3 host over a built bundle, for tests of the plug-in module as hosts see it.
//
// Vst3Bundle loads <bundle>/Contents/x86_64-linux/<bundle name>.so with dlopen, calls ModuleEntry
// with the handle and GetPluginFactory; the destructor releases the factory reference, calls
// ModuleExit and unloads. CreateInstance asks the factory for a class by id. CopyBundle makes a
// fixture bundle: the same binary in another "<name>.vst3" folder, to which a test adds its own
// resources (a test that instantiates the plug-in uses its own copy, as the object writes beside
// its resources; a copy at another path is also a fresh module with its own statics).
//
// FailingWriteStream is a host stream whose writes fail with a chosen result.
//
// Test support only (needs the vst3sdk headers and libdl); never linked into a module.
#pragma once

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace Norvane::testing {

class Vst3Bundle
{
public:
    explicit Vst3Bundle(const std::filesystem::path& bundle)
    {
        const std::string name = bundle.stem().string();
        mBinaryPath = (bundle / "Contents" / "x86_64-linux" / (name + ".so")).string();
        mHandle = dlopen(mBinaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
        auto* moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry"));
        auto* getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*)()>(dlsym(mHandle, "GetPluginFactory"));
        if (moduleEntry == nullptr || getFactory == nullptr || !moduleEntry(mHandle))
        {
            dlclose(mHandle);
            throw std::runtime_error("not a VST3 module: " + mBinaryPath);
        }
        mFactory = getFactory();
    }

    ~Vst3Bundle()
    {
        if (mFactory != nullptr)
            mFactory->release();
        if (auto* moduleExit = reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit")))
            moduleExit();
        dlclose(mHandle);
    }

    Vst3Bundle(const Vst3Bundle&) = delete;
    Vst3Bundle& operator=(const Vst3Bundle&) = delete;

    Steinberg::IPluginFactory* Factory() const { return mFactory; }
    void* Handle() const { return mHandle; }
    const std::string& BinaryPath() const { return mBinaryPath; }

    // A symbol of the module by name (null when not exported).
    void* Symbol(const char* name) const { return dlsym(mHandle, name); }

    // Creates an instance of `classId` and returns its `Interface` face (null on failure). The
    // caller releases it.
    template <typename Interface>
    Interface* CreateInstance(const Steinberg::TUID classId) const
    {
        void* object = nullptr;
        if (mFactory->createInstance(reinterpret_cast<Steinberg::FIDString>(classId),
                                     reinterpret_cast<Steinberg::FIDString>(Interface::iid.toTUID()), &object)
            != Steinberg::kResultOk)
            return nullptr;
        return static_cast<Interface*>(object);
    }

private:
    std::string mBinaryPath;
    void* mHandle = nullptr;
    Steinberg::IPluginFactory* mFactory = nullptr;
};

// Copies the bundle folder `bundle` into `destinationFolder` and returns the copy's path
// (destinationFolder/<bundle folder name>).
inline std::filesystem::path CopyBundle(const std::filesystem::path& bundle,
                                        const std::filesystem::path& destinationFolder)
{
    const std::filesystem::path copy = destinationFolder / bundle.filename();
    std::filesystem::create_directories(destinationFolder);
    std::filesystem::copy(bundle, copy,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return copy;
}

class FailingWriteStream : public Steinberg::IBStream
{
public:
    explicit FailingWriteStream(Steinberg::tresult writeResult) : mWriteResult(writeResult) {}
    virtual ~FailingWriteStream() = default;

    int WriteCalls() const { return mWriteCalls; }

    Steinberg::tresult PLUGIN_API read(void* /*buffer*/, Steinberg::int32 /*numBytes*/,
                                       Steinberg::int32* numBytesRead) SMTG_OVERRIDE
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API write(void* /*buffer*/, Steinberg::int32 /*numBytes*/,
                                        Steinberg::int32* numBytesWritten) SMTG_OVERRIDE
    {
        ++mWriteCalls;
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;
        return mWriteResult;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 /*pos*/, Steinberg::int32 /*mode*/,
                                       Steinberg::int64* result) SMTG_OVERRIDE
    {
        if (result != nullptr)
            *result = 0;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) SMTG_OVERRIDE
    {
        if (pos != nullptr)
            *pos = 0;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::IBStream)
        QUERY_INTERFACE(iid, obj, Steinberg::IBStream::iid, Steinberg::IBStream)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    Steinberg::tresult mWriteResult;
    int mWriteCalls = 0;
};

} // namespace Norvane::testing
