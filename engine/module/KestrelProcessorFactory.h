#pragma once
// KestrelProcessorFactory: the engine module's processor factory.
//
// GetProcessorFactory (ModuleEntry.cpp) creates one per call; the host owns it and frees it
// through its deleting destructor. It carries the texts the host logs ("3.0.1.6366", "Norvane",
// "Kestrel3") and creates processors: one KestrelDsplibProcessor each, 16-byte aligned, which
// the host frees only through the processor's own deleting destructor.
//
// The processor's module tree is the product processor, KestrelProcessor.

#include "engine/module/DsplibProcessor.h"
#include "engine/product/KestrelProcessor.h"
#include "processorsdk/include/NorvaneProcessorInterface.h"

namespace Norvane::Processor {

using KestrelDsplibProcessor = DsplibProcessor<KestrelProcessor, 1>;

class KestrelProcessorFactory final : public IProcessorFactory
{
public:
    static constexpr uint32_t kInterfaceVersion = 9;
    static constexpr const char* kVersionText = "3.0.1.6366";
    static constexpr const char* kVendorText = "Norvane";
    static constexpr const char* kNameText = "Kestrel3";

    KestrelProcessorFactory();
    ~KestrelProcessorFactory() override = default;

    uint32_t GetInterfaceVersion() override;
    /// Null when memory is short; an exception of the processor's construction propagates.
    IProcessor* CreateProcessor() override;
};

}  // namespace Norvane::Processor
