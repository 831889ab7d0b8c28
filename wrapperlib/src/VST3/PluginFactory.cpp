#include "wrapperlib/src/VST3/PluginFactory.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Norvane::WrapperLib {

using namespace Steinberg;

namespace {

std::mutex gFactoryMutex;
PluginFactory* gFactory = nullptr;

// Copies `text` into a fixed field and zeroes the rest (the last byte always stays zero).
template <size_t N>
void CopyField(char8 (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <size_t N>
void CopyField(char16 (&field)[N], const std::string& text)
{
    std::memset(field, 0, sizeof(field));
    // The texts are ASCII; UString widens them and stops at the field's end.
    UString(field, static_cast<int32>(N)).fromAscii(text.c_str());
    field[N - 1] = 0;
}

} // namespace

PluginFactory::PluginFactory(const FactoryDescription& description)
{
    std::memset(static_cast<void*>(&mFactoryInfo), 0, sizeof(mFactoryInfo));
    CopyField(mFactoryInfo.vendor, description.mVendor);
    CopyField(mFactoryInfo.url, description.mUrl);
    CopyField(mFactoryInfo.email, description.mEmail);
    mFactoryInfo.flags = description.mFlags;
}

PluginFactory::~PluginFactory()
{
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    if (gFactory == this)
        gFactory = nullptr;
}

void PluginFactory::RegisterClass(const ClassDescription& description)
{
    RegisteredClass entry;
    std::memset(static_cast<void*>(&entry.mInfo2), 0, sizeof(entry.mInfo2));
    std::memset(static_cast<void*>(&entry.mInfoW), 0, sizeof(entry.mInfoW));

    PClassInfo2& info2 = entry.mInfo2;
    std::memcpy(info2.cid, description.mClassId, sizeof(TUID));
    info2.cardinality = description.mCardinality;
    CopyField(info2.category, description.mCategory);
    CopyField(info2.name, description.mName);
    info2.classFlags = description.mClassFlags;
    CopyField(info2.subCategories, description.mSubCategories);
    CopyField(info2.vendor, description.mVendor);
    CopyField(info2.version, description.mVersion);
    CopyField(info2.sdkVersion, description.mSdkVersion);

    PClassInfoW& infoW = entry.mInfoW;
    std::memcpy(infoW.cid, description.mClassId, sizeof(TUID));
    infoW.cardinality = description.mCardinality;
    CopyField(infoW.category, description.mCategory);
    CopyField(infoW.name, description.mName);
    infoW.classFlags = description.mClassFlags;
    CopyField(infoW.subCategories, description.mSubCategories);
    CopyField(infoW.vendor, description.mVendor);
    CopyField(infoW.version, description.mVersion);
    CopyField(infoW.sdkVersion, description.mSdkVersion);

    entry.mCreate = description.mCreate;
    mClasses.push_back(entry);
}

PluginFactory* PluginFactory::GetOrCreate(const FactoryDescription& description,
                                          const std::function<void(PluginFactory&)>& registerClasses)
{
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    if (gFactory != nullptr)
    {
        gFactory->addRef();
        return gFactory;
    }
    auto* factory = new PluginFactory(description);
    registerClasses(*factory);
    gFactory = factory;
    return factory;
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    std::memcpy(info, &mFactoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses()
{
    return static_cast<int32>(mClasses.size());
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    const PClassInfo2& source = mClasses[static_cast<size_t>(index)].mInfo2;
    std::memset(static_cast<void*>(info), 0, sizeof(PClassInfo));
    std::memcpy(info->cid, source.cid, sizeof(TUID));
    info->cardinality = source.cardinality;
    std::memcpy(info->category, source.category, sizeof(info->category));
    std::memcpy(info->name, source.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    std::memcpy(info, &mClasses[static_cast<size_t>(index)].mInfo2, sizeof(PClassInfo2));
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    std::memcpy(info, &mClasses[static_cast<size_t>(index)].mInfoW, sizeof(PClassInfoW));
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr)
        return kInvalidArgument;
    for (const RegisteredClass& entry : mClasses)
    {
        if (!FUnknownPrivate::iidEqual(entry.mInfo2.cid, cid))
            continue;
        FUnknown* instance = entry.mCreate != nullptr ? entry.mCreate(nullptr) : nullptr;
        if (instance == nullptr)
            return kNoInterface;
        const tresult result = instance->queryInterface(iid, obj);
        instance->release();
        if (result != kResultOk)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API PluginFactory::setHostContext(FUnknown* /*context*/)
{
    return kNotImplemented;
}

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API PluginFactory::addRef()
{
    return static_cast<uint32>(++mRefCount);
}

uint32 PLUGIN_API PluginFactory::release()
{
    const int32 remaining = --mRefCount;
    if (remaining == 0)
    {
        delete this;
        return 0;
    }
    return static_cast<uint32>(remaining);
}

} // namespace Norvane::WrapperLib
