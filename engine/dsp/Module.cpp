#include "engine/dsp/Module.h"

#include <utility>

namespace Norvane::dsp {

Module::Module(std::string name, uint32_t numInputs, uint32_t numOutputs)
    : mName(std::move(name)), mNumInputs(numInputs), mNumOutputs(numOutputs), mFirstBlock(true)
{
}

Module::~Module() = default;

void Module::Prepare(float sampleRate, int blockSize)
{
    Init(sampleRate, blockSize);
    Reset(true);
    mFirstBlock = true;
}

void Module::Terminate()
{
}

void Module::ResetModule(bool full)
{
    Reset(full);
    mFirstBlock = true;
}

void Module::SetAllChanged(bool)
{
}

bool RunModule(Module& module, ProcessContext& context)
{
    const bool ready = module.UpdateParameters(context);
    if (!ready || module.GetNumInputs() < context.mNumInputs || module.GetNumOutputs() < context.mNumOutputs)
        return false;
    const bool result = module.Process(context);
    module.SetFirstBlock(false);
    module.SetAllChanged(false);
    return result;
}

} // namespace Norvane::dsp
