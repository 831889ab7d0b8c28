// Prints every parameter of a fresh engine processor, as the content generator
// (make_kestrel3_content.py, which builds and runs this) reads them:
//     ID<tab>NAME<tab>value<tab>NORMALISED       a value parameter, its value right after Init
//     ID<tab>NAME<tab>data<tab>SIZE<tab>BYTES    a data parameter; BYTES comma-separated, or
//                                                "zero" when the fresh content is all zeros
// Usage: dump_engine_parameters ENGINE.so
#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <dlfcn.h>

#include <cstdio>
#include <vector>

using namespace Norvane::Processor;

namespace {

class SilentHandler : public IProcessorHandler
{
public:
    void Log(const char*, int32_t) override {}
    void Dump(const void*, uint64_t) override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: dump_engine_parameters ENGINE.so\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto getFactory = library ? reinterpret_cast<GetProcessorFactoryFunction>(dlsym(library, kGetProcessorFactoryName))
                              : nullptr;
    IProcessorFactory* factory = getFactory ? getFactory() : nullptr;
    IProcessor* processor = factory ? factory->CreateProcessor() : nullptr;
    SilentHandler handler;
    if (processor == nullptr || !processor->Init(&handler, nullptr, 0))
    {
        std::fprintf(stderr, "dump_engine_parameters: cannot create a processor of %s\n", argv[1]);
        return 1;
    }
    const Info* info = processor->GetInfo();
    for (uint32_t index = 0; index < info->mParameterNumber; ++index)
    {
        ParameterInfo parameter;
        uint32_t id = 0;
        if (!processor->GetParameterInfo(index, &id, &parameter))
            return 1;
        parameter.mName[sizeof(parameter.mName) - 1] = '\0';
        if (parameter.mKind == kDataParameter)
        {
            std::vector<unsigned char> bytes(parameter.mDataSize);
            uint32_t size = static_cast<uint32_t>(bytes.size());
            if (!bytes.empty() && !processor->GetParameterData(index, bytes.data(), &size))
                size = 0;
            bytes.resize(std::min<size_t>(size, bytes.size()));
            bool zero = true;
            for (unsigned char byte : bytes)
                zero = zero && byte == 0;
            std::printf("%u\t%s\tdata\t%llu\t", id, parameter.mName,
                        static_cast<unsigned long long>(parameter.mDataSize));
            if (zero)
                std::printf("zero");
            for (size_t at = 0; !zero && at < bytes.size(); ++at)
                std::printf(at == 0 ? "%u" : ",%u", bytes[at]);
            std::printf("\n");
        }
        else
        {
            float value = 0.0f;
            processor->GetParameterValue(index, &value);
            std::printf("%u\t%s\tvalue\t%.9g\n", id, parameter.mName, static_cast<double>(value));
        }
    }
    processor->Terminate();
    delete processor;
    return 0;
}
