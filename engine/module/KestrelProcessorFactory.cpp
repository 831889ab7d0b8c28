#include "engine/module/KestrelProcessorFactory.h"

#include <cstdio>
#include <new>

namespace Norvane::Processor {

KestrelProcessorFactory::KestrelProcessorFactory()
{
    std::snprintf(mVersion, sizeof(mVersion), "%s", kVersionText);
    std::snprintf(mVendor, sizeof(mVendor), "%s", kVendorText);
    std::snprintf(mName, sizeof(mName), "%s", kNameText);
}

uint32_t KestrelProcessorFactory::GetInterfaceVersion()
{
    return kInterfaceVersion;
}

IProcessor* KestrelProcessorFactory::CreateProcessor()
{
    // The processor's own nothrow operator new allocates 16-byte aligned; if the constructor
    // throws, the matching operator delete frees the block and the exception propagates.
    return new (std::nothrow) KestrelDsplibProcessor();
}

}  // namespace Norvane::Processor
