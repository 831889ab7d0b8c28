// UnitModule: a leaf module that owns its parameters as a list of ModuleParam.
//
// Each parameter has a changed flag; writes raise it when the value really changes (or when it is
// still raised from an earlier write), and RunModule clears all flags after the module processed a
// block. In UpdateParameters a unit reads the plain value of every flagged parameter (of all of them
// in the first block) and feeds its state or smoothers; parameters with a modulation input are read
// every block through ModuleParam::GetModulatedValue / GetModulatedBlock.
//
// Derived units implement Init, Reset, UpdateParameters and Process, and declare their parameter
// count as `static constexpr uint32_t kNumParams` so that containers can lay out their index space.
//
// Indices are not checked: the caller (a container, the processor) passes index < GetNumParams().
// Threading and real time: as Module. ConfigureParam and ApplyFreeRateMapping are construction-time
// operations (they may throw or copy a mapping); AppendParams allocates.
#pragma once

#include "engine/dsp/Module.h"
#include "engine/dsp/ModuleParam.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::dsp {

class UnitModule : public Module
{
public:
    /// One parameter per name, each the named default.
    UnitModule(std::string name, uint32_t numInputs, uint32_t numOutputs, const std::vector<std::string>& paramNames);
    /// Takes the prepared parameters over.
    UnitModule(std::string name, uint32_t numInputs, uint32_t numOutputs, std::vector<ModuleParam>&& params);
    /// Reserves room for paramCount parameters; the derived constructor appends exactly that many.
    UnitModule(std::string name, uint32_t numInputs, uint32_t numOutputs, uint32_t paramCount);

    void Prepare(float sampleRate, int blockSize) override;
    void ResetModule(bool full) override;
    bool SetNormalizedValue(uint32_t index, float value) override;
    float GetNormalizedValue(uint32_t index) override;
    void GetParameterName(uint32_t index, ParamNameBuffer& buffer) override;
    void SetAllChanged(bool changed) override;
    bool SetPlainValue(uint32_t index, float value) override;

    /// Gives parameter index its final mapping (ModuleParam::Configure) and marks it changed.
    void ConfigureParam(uint32_t index, int32_t kind, float min, float max, float a, float b, bool inverted);
    /// Appends copies of the parameters after the existing ones, with lowered flags.
    void AppendParams(const std::vector<ModuleParam>& params);
    /// Makes parameter 2 ("RateUnSynced" of the generators) follow the given mapping and range.
    void ApplyFreeRateMapping(const Norvane::MappingTools::PotardMappingHolder& range);

    uint32_t GetNumParams() const noexcept { return static_cast<uint32_t>(mParams.size()); }
    ModuleParam& GetParam(uint32_t index) noexcept { return mParams[index]; }
    const ModuleParam& GetParam(uint32_t index) const noexcept { return mParams[index]; }
    /// The plain value of parameter index; 0 for an index beyond the list.
    float GetPlainValue(uint32_t index) noexcept;
    bool IsParamChanged(uint32_t index) const noexcept { return mParamChanged[index] != 0; }
    bool IsAnyParamChanged() const noexcept { return mAnyParamChanged; }
    /// Raises the changed flag of parameter index.
    void MarkParamChanged(uint32_t index) noexcept;

protected:
    void MarkAllChanged() noexcept;

    std::vector<ModuleParam> mParams;    ///< the parameters in local index order
    std::vector<uint8_t> mParamChanged;  ///< one changed flag (0 or 1) per parameter
    bool mAnyParamChanged = false;       ///< set whenever a flag is raised
};

} // namespace Norvane::dsp
