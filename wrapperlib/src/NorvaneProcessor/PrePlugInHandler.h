// PrePlugInHandler: the handler of an engine module's pre-processor, a second processor shared by
// all processor slots of the plug-in.
//
// The engine manager owns the single pre-processor handler; the multi handlers of the slots point
// at it (MultiPlugInHandler), and only the active one forwards values to it and processes it.
// The pre-processor's parameters are numbered after the main processor's: the active multi
// handler sets mIdOffset to the main processor's parameter count before each initialisation, so
// global id = mIdOffset + the pre-processor's own id. After each initialisation the handler knows
// the global id of its "PresetLoading" parameter, which frames a hand-over of held-back values.
//
// Threading: as PlugInHandler; reached from every multi handler that points at it.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Norvane::WrapperLib {

class PrePlugInHandler : public PlugInHandler
{
public:
    /// The pre-processor parameter that frames a hand-over of held-back values (1.0, then 0.0).
    static constexpr const char* kPresetLoadingParamName = "PresetLoading";

    using PlugInHandler::PlugInHandler;
    ~PrePlugInHandler() override = default;

    // ----- PlugInHandler -----
    /// Init on its own processor with mIdOffset; false, logged, without processor. Then looks up
    /// the global id of "PresetLoading".
    bool Initialize(bool forceKind1) override;
    bool ProcessPreProcessor(ProcessDataWithBuffers& data) override;
    /// The descriptor's pre-processor id (mProcessorParamId, or mPreProcessorParamId when that one
    /// is a main processor id) to the pre-processor; it does not test the initialisation.
    bool SendParameterValue(const ParamDescriptor& desc, float value) override;
    bool GetParameterValue(uint32_t id, float& value) override;
    bool SetParameterData(uint32_t id, const void* bytes, uint32_t& size) override;
    bool GetParameterData(uint32_t id, void* buffer, uint32_t& size) override;
    bool IsPreProcessorParam(uint32_t id) const override;
    bool ApplyParameterPacket(const Processor::ParameterValuePacket& packet) override;
    std::optional<uint32_t> FindPreProcessorParamId(const std::string& name) const override;
    uint32_t GetProcessorValueCount(uint32_t id) const override;

    // ----- Used by the multi handlers -----
    uint32_t GetIdOffset() const { return mIdOffset; }
    void SetIdOffset(uint32_t idOffset) { mIdOffset = idOffset; }
    std::optional<uint32_t> GetPresetLoadingParamId() const { return mPresetLoadingParamId; }
    /// The pre-processor's SetParameterValue for a global id; false without processor or for an
    /// id below mIdOffset.
    bool SendToPreProcessor(uint32_t globalId, float value);
    /// The pre-processor's SetParameterData for a global id; the same refusals.
    bool SendDataToPreProcessor(uint32_t globalId, const void* bytes, uint32_t& size);

private:
    /// The ids this processor answers for: not below its own map's entry count, nor below
    /// mIdOffset (below it the subtraction would wrap to an index the processor never gave).
    bool IsForwardableId(uint32_t id) const;

    uint32_t mIdOffset = 0;
    std::optional<uint32_t> mPresetLoadingParamId;
};

} // namespace Norvane::WrapperLib
