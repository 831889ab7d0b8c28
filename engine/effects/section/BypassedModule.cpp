#include "engine/effects/section/BypassedModule.h"

#include <cstring>
#include <utility>

namespace Norvane::Processor {

BypassedModule::BypassedModule(std::string name)
    : UnitModule(std::move(name), 3, 2, std::vector<std::string>{"BypassUselessParam"})
{
}

void BypassedModule::Init(float, int)
{
}

void BypassedModule::Reset(bool)
{
}

bool BypassedModule::UpdateParameters(Norvane::dsp::ProcessContext&)
{
    return true;
}

bool BypassedModule::Process(Norvane::dsp::ProcessContext& context)
{
    for (uint32_t c = 0; c < 2 && c < context.mNumInputs && c < context.mNumOutputs; ++c)
    {
        const float* in = context.mInputs[c];
        float* out = context.mOutputs[c];
        if (in != nullptr && out != nullptr && in != out)
            std::memmove(out, in, context.mNumSamples * sizeof(float));
    }
    return true;
}

} // namespace Norvane::Processor
