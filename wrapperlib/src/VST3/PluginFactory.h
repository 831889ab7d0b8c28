// PluginFactory: the module's VST3 class factory (IPluginFactory3), the object that the exported
// GetPluginFactory hands to hosts.
//
// The product registers its classes, in the order hosts list them, each with its class
// information and the function that creates an instance. Text fields are copied into the SDK's
// fixed-size fields up to their length and the rest of each field is zero. createInstance creates
// the object, asks it for the interface the host wants and drops the creation reference; a class
// whose create function returns null (it failed and logged why) makes the call fail while the
// factory stays usable.
//
// One factory per process: GetOrCreate makes it on the first call (reference count 1, classes
// registered by the caller's function) and adds a reference to the same factory on every later
// call; the last release deletes it, and the next GetOrCreate makes a new one.
//
// Threading: hosts call it on their main thread; GetOrCreate and the reference count are safe on
// any thread.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {

class PluginFactory : public Steinberg::IPluginFactory3
{
public:
    using CreateFunction = Steinberg::FUnknown* (*)(void* context);

    // What the product says of one class; the same texts serve the three class-information forms.
    struct ClassDescription
    {
        Steinberg::TUID mClassId{};
        Steinberg::int32 mCardinality = Steinberg::PClassInfo::kManyInstances;
        std::string mCategory;
        std::string mName;
        Steinberg::uint32 mClassFlags = 0;
        std::string mSubCategories;
        std::string mVendor;
        std::string mVersion;
        std::string mSdkVersion;
        CreateFunction mCreate = nullptr;
    };

    struct FactoryDescription
    {
        std::string mVendor;
        std::string mUrl;
        std::string mEmail;
        Steinberg::int32 mFlags = Steinberg::PFactoryInfo::kUnicode;
    };

    explicit PluginFactory(const FactoryDescription& description);
    virtual ~PluginFactory();
    PluginFactory(const PluginFactory&) = delete;
    PluginFactory& operator=(const PluginFactory&) = delete;

    void RegisterClass(const ClassDescription& description);

    // The process's factory (see the header comment); `registerClasses` runs once per new factory.
    static PluginFactory* GetOrCreate(const FactoryDescription& description,
                                      const std::function<void(PluginFactory&)>& registerClasses);

    // ----- IPluginFactory -----
    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) SMTG_OVERRIDE;
    Steinberg::int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) SMTG_OVERRIDE;
    // ----- IPluginFactory2 -----
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) SMTG_OVERRIDE;
    // ----- IPluginFactory3 -----
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                      Steinberg::PClassInfoW* info) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) SMTG_OVERRIDE;

    // ----- FUnknown -----
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE;

private:
    struct RegisteredClass
    {
        Steinberg::PClassInfo2 mInfo2;
        Steinberg::PClassInfoW mInfoW;
        CreateFunction mCreate = nullptr;
    };

    Steinberg::PFactoryInfo mFactoryInfo;
    std::vector<RegisteredClass> mClasses;
    std::atomic<Steinberg::int32> mRefCount{1};
};

} // namespace Norvane::WrapperLib
