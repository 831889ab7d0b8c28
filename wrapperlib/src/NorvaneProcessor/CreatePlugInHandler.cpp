#include "wrapperlib/src/NorvaneProcessor/CreatePlugInHandler.h"

#include "wrapperlib/src/NorvaneProcessor/MultiPlugInHandler.h"

namespace Norvane::WrapperLib {

std::unique_ptr<PlugInHandler> CreatePlugInHandler(const std::string& processorName, int32_t instrumentIndex,
                                                   const ProcessorFactoryPair& factories,
                                                   std::unique_ptr<PrePlugInHandler>& preHandler,
                                                   JuceNorvaneLib::Performance::IPerformanceManager* performanceManager)
{
    if (!factories.mPreProcessorFactory)
        return std::make_unique<PlugInHandler>(processorName, instrumentIndex, factories.mProcessorFactory.get(),
                                               performanceManager);

    auto handler = std::make_unique<MultiPlugInHandler>(processorName, instrumentIndex,
                                                        factories.mProcessorFactory.get(), performanceManager);
    if (preHandler)
    {
        handler->SetPreProcessorHandler(preHandler.get());
    }
    else
    {
        preHandler = std::make_unique<PrePlugInHandler>(processorName, instrumentIndex,
                                                        factories.mPreProcessorFactory.get(), performanceManager);
        handler->SetPreProcessorHandler(preHandler.get());
        handler->SetPreProcessorActive(true);
    }
    return handler;
}

} // namespace Norvane::WrapperLib
