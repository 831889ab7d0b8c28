// Module: the abstract base of every signal-processing unit of the engine.
//
// Modules form one static tree built when the product processor is constructed: containers own
// their children by value, the leaves are UnitModules that own their parameters. Every parameter of
// a subtree is addressed by one flat index (its position in the subtree's index space) and has one
// hierarchical name (see ParamNameBuffer).
//
// Life cycle: Prepare (on every sample-rate or block-size change: Init, Reset(true), first block),
// then per block the parent drives the module with RunModule: UpdateParameters applies the changed
// parameters, Process renders, and the runner clears the first-block flag and the changed flags.
// ResetModule clears the running state; with full set the next block re-applies every parameter.
// Terminate is called once when the processor is released.
//
// mFirstBlock is true from construction, after Prepare and after ResetModule until the module has
// processed one block; modules test it in UpdateParameters to jump their smoothers instead of
// ramping.
//
// Threading: no locks, no atomics; the processor calls one module from one thread at a time.
// Real time: SetNormalizedValue, GetNormalizedValue, SetPlainValue, UpdateParameters, Process,
// SetAllChanged and ResetModule run on the audio thread and must not allocate, lock or throw.
// Prepare, Init and construction may allocate; GetParameterName is for set-up.
#pragma once

#include "engine/dsp/ParamNameBuffer.h"
#include "engine/dsp/ProcessContext.h"

#include <cstdint>
#include <string>

namespace Norvane::dsp {

class Module
{
public:
    Module(std::string name, uint32_t numInputs, uint32_t numOutputs);
    virtual ~Module();

    Module(const Module&) = default;
    Module& operator=(const Module&) = default;
    Module(Module&&) noexcept = default;
    Module& operator=(Module&&) noexcept = default;

    /// Init, then Reset(true), then the first-block flag. Not real-time.
    virtual void Prepare(float sampleRate, int blockSize);
    /// Called when the processor is released; the base does nothing.
    virtual void Terminate();
    /// Reset(full), then the first-block flag. Audio thread.
    virtual void ResetModule(bool full);
    virtual bool SetNormalizedValue(uint32_t index, float value) = 0;
    virtual float GetNormalizedValue(uint32_t index) = 0;
    /// Appends the full name of parameter index to the buffer.
    virtual void GetParameterName(uint32_t index, ParamNameBuffer& buffer) = 0;
    /// Sizes buffers and computes rate-dependent constants. Not real-time.
    virtual void Init(float sampleRate, int blockSize) = 0;
    /// Clears the module's own running state; full is true from Prepare and passed through from
    /// ResetModule. A unit owning inner modules resets them with the same flag.
    virtual void Reset(bool full) = 0;
    /// Applies changed parameters before a block; false skips the block.
    virtual bool UpdateParameters(ProcessContext& context) = 0;
    virtual void SetAllChanged(bool changed);
    /// Renders one block of context.mNumSamples samples.
    virtual bool Process(ProcessContext& context) = 0;
    /// Writes a parameter's plain value (units declare it; containers route it by flat index).
    virtual bool SetPlainValue(uint32_t index, float value) = 0;

    const std::string& GetName() const noexcept { return mName; }
    uint32_t GetNumInputs() const noexcept { return mNumInputs; }
    uint32_t GetNumOutputs() const noexcept { return mNumOutputs; }
    bool IsFirstBlock() const noexcept { return mFirstBlock; }
    void SetFirstBlock(bool firstBlock) noexcept { mFirstBlock = firstBlock; }

protected:
    std::string mName;       ///< prefix of the parameters' full names; may be empty
    uint32_t mNumInputs;     ///< largest number of input channels accepted
    uint32_t mNumOutputs;    ///< largest number of output channels filled
    bool mFirstBlock = true;
};

/// Runs a module for one block, as every parent does for its children and the processor for the
/// root: UpdateParameters; if it agrees and the module accepts the context's input and output
/// counts, Process, clear the first-block flag and the changed flags. Otherwise nothing else
/// happens, so pending changes are applied the next time the module runs. Returns Process's
/// result, false when Process was not called. Audio thread.
bool RunModule(Module& module, ProcessContext& context);

} // namespace Norvane::dsp
