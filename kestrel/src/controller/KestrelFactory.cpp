// The module's exported entry points: GetPluginFactory with the product's two classes, and the
// Linux module entry and exit. These three are the only symbols the module exports (see
// Kestrel3.map).
#include "kestrel/src/controller/KestrelController.h"
#include "kestrel/src/controller/KestrelIds.h"

#include "wrapperlib/src/VST3/ControllerCreation.h"
#include "wrapperlib/src/VST3/ModuleEntry.h"
#include "wrapperlib/src/VST3/PluginCompatibility.h"
#include "wrapperlib/src/VST3/PluginFactory.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstring>

namespace Norvane::Kestrel {

namespace {

using WrapperLib::PluginFactory;

Steinberg::FUnknown* CreateKestrelController(void* context)
{
    return WrapperLib::CreateController<KestrelController>(context);
}

Steinberg::FUnknown* CreateKestrelCompatibility(void* /*context*/)
{
    try
    {
        auto* compatibility = new WrapperLib::PluginCompatibility(kAudioModuleClassId, kVst2UniqueId, kVst2Name);
        return static_cast<Steinberg::IPluginCompatibility*>(compatibility);
    }
    catch (...)
    {
        return nullptr;
    }
}

PluginFactory::ClassDescription ProductClass(const Steinberg::TUID classId, const char* category,
                                             PluginFactory::CreateFunction create)
{
    PluginFactory::ClassDescription description;
    std::memcpy(description.mClassId, classId, sizeof(Steinberg::TUID));
    description.mCardinality = Steinberg::PClassInfo::kManyInstances;
    description.mCategory = category;
    description.mName = kProductName;
    description.mClassFlags = 0;
    description.mSubCategories = kSubCategories;
    description.mVersion = kProductVersion;
    description.mSdkVersion = kSdkVersion;
    description.mCreate = create;
    return description;
}

void RegisterProductClasses(PluginFactory& factory)
{
    factory.RegisterClass(ProductClass(kAudioModuleClassId, kVstAudioEffectClass, &CreateKestrelController));
    factory.RegisterClass(
        ProductClass(kPluginCompatibilityClassId, Steinberg::kPluginCompatibilityClass, &CreateKestrelCompatibility));
}

} // namespace

} // namespace Norvane::Kestrel

extern "C" {

SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    try
    {
        Norvane::WrapperLib::PluginFactory::FactoryDescription description;
        description.mVendor = Norvane::Kestrel::kVendor;
        description.mUrl = Norvane::Kestrel::kVendorUrl;
        description.mEmail = Norvane::Kestrel::kVendorEmail;
        description.mFlags = Steinberg::PFactoryInfo::kUnicode;
        return Norvane::WrapperLib::PluginFactory::GetOrCreate(description, &Norvane::Kestrel::RegisterProductClasses);
    }
    catch (...)
    {
        return nullptr;
    }
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)
{
    return Norvane::WrapperLib::EnterModule(sharedLibraryHandle);
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    return Norvane::WrapperLib::ExitModule();
}

} // extern "C"
