#pragma once
// EngineLibrary: an engine module loaded by path, as the plug-in module loads it.
//
// Load opens the shared library through the platform layer, resolves its single export
// GetProcessorFactory and keeps the library open until the object is destroyed. Factories made
// with CreateFactory are owned by the caller (FactoryPtr releases them through their deleting
// destructor) and must be released before the library. Not for the audio thread.

#include <memory>
#include <string>

#include "processorsdk/include/NorvaneProcessorInterface.h"

namespace Norvane::render {

struct FactoryDeleter
{
    void operator()(Processor::IProcessorFactory* factory) const { delete factory; }
};
struct ProcessorDeleter
{
    void operator()(Processor::IProcessor* processor) const { delete processor; }
};
using FactoryPtr = std::unique_ptr<Processor::IProcessorFactory, FactoryDeleter>;
using ProcessorPtr = std::unique_ptr<Processor::IProcessor, ProcessorDeleter>;

class EngineLibrary
{
public:
    EngineLibrary() = default;
    ~EngineLibrary();
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    /// Opens the library and resolves GetProcessorFactory; throws std::runtime_error on failure.
    void Load(const std::string& path);
    /// Looks up an exported symbol of the loaded library (null when absent).
    void* FindSymbol(const char* name) const;
    /// A new factory from the library's export.
    FactoryPtr CreateFactory() const;

    const std::string& GetPath() const { return mPath; }

private:
    std::string mPath;
    void* mLibrary = nullptr;
    Processor::GetProcessorFactoryFunction mGetFactory = nullptr;
};

}  // namespace Norvane::render
