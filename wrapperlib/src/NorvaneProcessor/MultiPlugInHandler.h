// MultiPlugInHandler: the handler of a processor slot whose engine module has a pre-processor.
//
// Its own processor is the main processor (ids 0 to N - 1, N being the entries of its own map);
// ids from N up belong to the shared pre-processor, reached through the engine manager's
// PrePlugInHandler (not owned). Only an active multi handler forwards to the pre-processor,
// processes it and initialises it (setting its id offset to N). While inactive - during an engine
// swap, while the slots' processors are exchanged - values and data meant for the pre-processor
// are held back, the last per id, except for parameters registered to pass during transitions.
// Becoming active hands them over in one go, framed by the pre-processor's "PresetLoading"
// parameter (1.0 before, 0.0 after).
//
// Threading: as PlugInHandler. The plug-in object switches activity during an engine swap while
// neither slot is processed.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"
#include "wrapperlib/src/NorvaneProcessor/PrePlugInHandler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Norvane::WrapperLib {

class MultiPlugInHandler : public PlugInHandler
{
public:
    /// Data held back for a pre-processor parameter.
    struct PendingData
    {
        std::vector<uint8_t> mBytes;
        uint32_t mSize = 0;
    };

    using PlugInHandler::PlugInHandler;
    /// Leaves the pre-processor handler alone.
    ~MultiPlugInHandler() override = default;

    // ----- PlugInHandler -----
    void ResetBuffers() override;
    /// The main processor with id offset 0; while active also the pre-processor, at offset N
    /// (attempted even when the main processor failed). False when either fails.
    bool Initialize(bool forceKind1) override;
    /// Selector 1 (PreProcessor): the pre-processor handler's map (empty without one).
    const ProcessorParamInfoMap& GetParamInfoMap(uint32_t processorSelector) const override;
    bool ProcessPreProcessor(ProcessDataWithBuffers& data) override;
    bool SetSampleRate(const float& sampleRate) override;
    bool SetHostBlockSize(std::optional<uint32_t> hostBlockSize) override;
    /// True only when the main processor and, the handler being active, the pre-processor were
    /// both terminated.
    bool Terminate() override;
    bool SendParameterValue(const ParamDescriptor& desc, float value) override;
    bool GetParameterValue(uint32_t id, float& value) override;
    bool SetParameterData(uint32_t id, const void* bytes, uint32_t& size) override;
    bool GetParameterData(uint32_t id, void* buffer, uint32_t& size) override;
    bool IsPreProcessorParam(uint32_t id) const override;
    bool ApplyParameterPacket(const Processor::ParameterValuePacket& packet) override;
    std::optional<uint32_t> FindPreProcessorParamId(const std::string& name) const override;
    void LinkSharedParam(uint32_t preProcessorId, uint32_t mainId) override;
    bool IsPreProcessorActive() const override;
    uint32_t GetProcessorValueCount(uint32_t id) const override;
    void SetPreProcessorHandler(PrePlugInHandler* preHandler) override;
    /// Activation hands the held-back values and data over to the pre-processor.
    void SetPreProcessorActive(bool active) override;
    void AddSendDuringTransitionParam(uint32_t id) override;
    void AddTriggerTransitionParam(uint32_t id) override;
    const SharedParamLinkMap& GetSharedParamLinks() const override;

    const std::unordered_map<uint32_t, float>& GetPendingValues() const { return mPendingValues; }
    const std::unordered_map<uint32_t, PendingData>& GetPendingData() const { return mPendingData; }

private:
    /// N: the main processor's parameter count, the first pre-processor id.
    uint32_t MainParameterCount() const { return static_cast<uint32_t>(mParamInfoById.size()); }
    /// The main processor's ids go to it only while initialised.
    bool CanReachMainProcessor() const { return mInitialized && mProcessor != nullptr; }

    PrePlugInHandler* mPreHandler = nullptr;
    std::unordered_map<uint32_t, float> mPendingValues;
    std::unordered_map<uint32_t, PendingData> mPendingData;
    bool mPreActive = false;
    ProcessorParamInfoMap mEmptyParamInfo;
    std::unordered_set<uint32_t> mSendDuringTransitionParams;
};

} // namespace Norvane::WrapperLib
