#include "tools/kestrel-render/EngineLibrary.h"

#include <stdexcept>

#include "basictools/platform/Platform.h"
#include "tools/kestrel-render/RenderErrors.h"

namespace Norvane::render {

EngineLibrary::~EngineLibrary()
{
    if (mLibrary != nullptr)
        platform::CloseLibrary(mLibrary);
}

void EngineLibrary::Load(const std::string& path)
{
    if (mLibrary != nullptr)
        throw std::runtime_error("an engine library is already loaded");
    std::string error;
    void* library = platform::OpenLibrary(path, error);
    if (library == nullptr)
        throw InputError("cannot load engine library " + path + ": " + error);
    void* symbol = platform::FindSymbol(library, Processor::kGetProcessorFactoryName);
    if (symbol == nullptr)
    {
        platform::CloseLibrary(library);
        throw InputError(path + " has no export " + Processor::kGetProcessorFactoryName);
    }
    mLibrary = library;
    mPath = path;
    mGetFactory = reinterpret_cast<Processor::GetProcessorFactoryFunction>(symbol);
}

void* EngineLibrary::FindSymbol(const char* name) const
{
    return mLibrary != nullptr ? platform::FindSymbol(mLibrary, name) : nullptr;
}

FactoryPtr EngineLibrary::CreateFactory() const
{
    if (mGetFactory == nullptr)
        throw std::runtime_error("no engine library loaded");
    FactoryPtr factory(mGetFactory());
    if (!factory)
        throw std::runtime_error("GetProcessorFactory returned no factory");
    return factory;
}

}  // namespace Norvane::render
