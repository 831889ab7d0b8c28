// MakeTableHandler: a handler (PlugInHandler or a subclass) whose processor is a TableProcessor
// of the given kind and parameters, made through the handler's factory path. `processor` receives
// the processor, which the handler owns. Test support only.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/TableProcessor.h"

#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib::testing {

template <typename Handler = PlugInHandler>
std::unique_ptr<Handler> MakeTableHandler(TableProcessor*& processor, uint32_t kind,
                                          std::vector<TableParameter> parameters,
                                          JuceNorvaneLib::Performance::IPerformanceManager* performanceManager = nullptr,
                                          const std::string& name = "Table")
{
    TableProcessorFactory factory([&] {
        processor = new TableProcessor(kind, parameters);
        return processor;
    });
    return std::make_unique<Handler>(name, 3, &factory, performanceManager);
}

} // namespace Norvane::WrapperLib::testing
