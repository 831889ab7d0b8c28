// PlugInHandler: one processor of the engine module, as the rest of the engine host sees it.
//
// The handler creates its processor from a processor factory and owns it (the processor dies
// through its own deleting destructor, always before the module that made it is unloaded: the
// engine manager keeps that order). Initialize runs the processor's Init with the handler as its
// IProcessorHandler, learns the processor's parameters (name, global id, number of discrete
// values) and its Info record by interface kind, sizes the feedback buffers and sets up the
// rebufferizer. Afterwards everything else reaches the processor through the handler's virtual
// operations: sample rate and host block size, block processing (kinds 0 and 1 straight through
// ProcessV1, kinds 2 to 9 through ProcessRebufferized), parameter values and data, name lookups,
// packets with values scaled for listed parameters, and termination. The processor calls back
// through Log (category "external") and Dump (a ".dumplog" file named after the local time in
// the current folder).
//
// Global parameter ids: the handler adds an id offset to the processor's own ids (0 for a main
// processor, the main processor's parameter count for a pre-processor, see PrePlugInHandler).
// Every map of the handler is keyed by global ids.
//
// Operations that need a processor answer false (or 0) while the handler is not initialised; only
// duplicate parameter names at initialisation throw (CException).
//
// Threading: the handler takes no lock. Construction, Initialize, SetSampleRate,
// SetHostBlockSize, Terminate and destruction run on the thread that sets the slot up while the
// engine manager keeps the slot from being processed. Process, ApplyParameterPacket and
// CreateParameterPacket run on the thread that renders the slot; Process allocates nothing. Log
// and Dump run on whichever thread the processor calls them from.
#pragma once

#include "jucenorvanelib/src/Performance/IPerformanceManager.h"
#include "processorsdk/include/NorvaneProcessorInterface.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessDataWithBuffers.h"
#include "wrapperlib/src/NorvaneProcessor/Rebufferizer.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Norvane::WrapperLib {

class PrePlugInHandler;

/// Global parameter id -> the record the processor filled for it.
using ProcessorParamInfoMap = std::unordered_map<uint32_t, Processor::ParameterInfo>;
/// Parameter name -> global parameter id.
using ProcessorParamIdMap = std::unordered_map<std::string, uint32_t>;
/// Pre-processor parameter id -> main processor parameter id.
using SharedParamLinkMap = std::unordered_map<uint32_t, uint32_t>;

class PlugInHandler : public Processor::IProcessorHandler
{
public:
    /// Samples of one feedback buffer.
    static constexpr uint32_t kFeedbackBufferSize = 4096;
    /// Engine block sizes from this one up are refused.
    static constexpr uint32_t kMaxBufferSize = 4096;

    /// Creates the processor when a factory is given (a null result leaves the handler without
    /// one); never initialises it. The performance manager is not owned and may be null.
    PlugInHandler(std::string processorName, int32_t instrumentIndex, Processor::IProcessorFactory* factory,
                  JuceNorvaneLib::Performance::IPerformanceManager* performanceManager);
    PlugInHandler(const PlugInHandler&) = delete;
    PlugInHandler& operator=(const PlugInHandler&) = delete;

    // ----- Processor::IProcessorHandler -----
    /// The engine's text to the log, category "external": severity 1 warning, 2 error, else notice.
    void Log(const char* text, int32_t severity) override;
    /// The engine's data, up to its first NUL byte and never more than `length` bytes, into a file
    /// of the current folder named after the local time without blanks and line breaks +
    /// ".dumplog".
    void Dump(const void* data, uint64_t length) override;
    /// Terminates an initialised processor, then destroys it last.
    ~PlugInHandler() override;

    // ----- Handler operations -----
    /// Silences the rebufferizer's buffers and restarts its engine block.
    virtual void ResetBuffers();
    /// Init on the own processor with id offset 0; false, logged, without processor.
    virtual bool Initialize(bool forceKind1);
    /// The id-to-info map of the processor a descriptor's transmission selects (this handler has
    /// one processor, so the selector is not used here).
    virtual const ProcessorParamInfoMap& GetParamInfoMap(uint32_t processorSelector) const;
    /// One host block: kinds 0 and 1 through ProcessV1, 2 to 9 through the rebufferizer; false when
    /// not initialised, without processor, or for another kind. Audio thread; allocates nothing.
    virtual bool Process(ProcessDataWithBuffers& data);
    virtual bool ProcessPreProcessor(ProcessDataWithBuffers& data);
    /// Kinds 2 to 9: asks the processor for its engine block size at `sampleRate`, writes it into
    /// the Info records and gives it to the rebufferizer (refused from 4096 up); then the
    /// processor's own SetSampleRate, whose answer is returned.
    virtual bool SetSampleRate(const float& sampleRate);
    /// The fixed block size of a standalone host, or none; a size of 4096 or more stores none and
    /// answers false.
    virtual bool SetHostBlockSize(std::optional<uint32_t> hostBlockSize);
    /// The processor's Terminate; when it agrees the maps are emptied and the handler is no longer
    /// initialised.
    virtual bool Terminate();
    virtual bool SendParameterValue(const ParamDescriptor& desc, float value);
    virtual bool GetParameterValue(uint32_t id, float& value);
    virtual bool SetParameterData(uint32_t id, const void* bytes, uint32_t& size);
    virtual bool GetParameterData(uint32_t id, void* buffer, uint32_t& size);
    virtual const Processor::Info_V6& GetInfo() const;
    virtual bool IsPreProcessorParam(uint32_t id) const;
    /// Sets the packet's value on the processor; answers whether the parameter triggers a
    /// transition. Audio thread.
    virtual bool ApplyParameterPacket(const Processor::ParameterValuePacket& packet);
    virtual std::optional<uint32_t> FindPreProcessorParamId(const std::string& name) const;
    virtual void LinkSharedParam(uint32_t preProcessorId, uint32_t mainId);
    virtual bool IsPreProcessorActive() const;
    virtual uint32_t GetProcessorValueCount(uint32_t id) const;
    virtual void SetPreProcessorHandler(PrePlugInHandler* preHandler);
    virtual void SetPreProcessorActive(bool active);
    virtual void AddSendDuringTransitionParam(uint32_t id);
    virtual void AddTriggerTransitionParam(uint32_t id);
    virtual const SharedParamLinkMap& GetSharedParamLinks() const;

    // ----- Initialisation shared by the three handler classes -----
    /// Initialises `processor` with this handler as its IProcessorHandler, fills the two maps with
    /// global ids (`idOffset` + the processor's ids), reads the Info by interface kind (kind 1 when
    /// `forceKind1`), sizes the feedback buffers and sets up `rebufferizer` for kinds 2 to 9.
    /// Throws CException when two parameters share a name (after reading them all).
    bool Init(Processor::IProcessor* processor, Rebufferizer& rebufferizer, uint32_t idOffset, bool forceKind1,
              ProcessorParamInfoMap& infoById, ProcessorParamIdMap& idByName);

    std::optional<uint32_t> FindParamId(const std::string& name) const;
    bool IsTriggerTransitionParam(uint32_t id) const;
    /// Kinds 7 and up: follows the processor's IsLoading and reports each finished asynchronous
    /// load's duration (log category "timing", and the performance manager). Answers whether the
    /// processor is loading; false for lower kinds without asking it.
    bool CheckAsyncLoading();

    // ----- Values and packets -----
    /// Fills `packet` for the descriptor's processor parameter with the value scaled for the
    /// processor; false (value untouched) when not initialised or the parameter is unknown. A
    /// failed scaling still answers true, with the unscaled value.
    bool CreateParameterPacket(const ParamDescriptor& desc, float value, Processor::ParameterValuePacket& packet);
    /// The plug-in's normalised value as the processor's normalised value for a listed parameter
    /// (`inProcessorValueNb` discrete processor values, 0 for the item count). Any thread.
    static bool ScaleParamValueToIProcessor(const ParamDescriptor& desc, float value, uint32_t inProcessorValueNb,
                                            float& result);
    /// The way back: the processor's normalised value as the plug-in's. Any thread.
    static float ScaleIProcessorValueToParam(const ParamDescriptor& desc, float value, uint32_t inProcessorValueNb);

    // ----- State -----
    bool IsInitialized() const { return mInitialized; }
    const std::string& GetProcessorName() const { return mProcessorName; }
    int32_t GetInstrumentIndex() const { return mInstrumentIndex; }
    Processor::IProcessor* GetProcessor() const { return mProcessor.get(); }
    const ProcessorParamIdMap& GetParamIdMap() const { return mParamIdByName; }
    bool AreAllParamsContinuous() const { return mAllParamsContinuous; }
    const std::vector<float*>& GetFeedbackBufferPointers() const { return mFeedbackBufferPointers; }
    const Rebufferizer& GetRebufferizer() const { return mRebufferizer; }

protected:
    std::unique_ptr<Processor::IProcessor> mProcessor;  ///< destroyed last (declared first)
    std::string mProcessorName;
    int32_t mInstrumentIndex = 0;
    ProcessorParamInfoMap mParamInfoById;
    ProcessorParamIdMap mParamIdByName;
    bool mAllParamsContinuous = true;
    bool mInitialized = false;
    Processor::Info_V6 mInfo;
    Rebufferizer mRebufferizer;
    std::vector<std::vector<float>> mFeedbackBuffers;
    std::vector<float*> mFeedbackBufferPointers;
    SharedParamLinkMap mSharedParamLinks;
    std::unordered_set<uint32_t> mTriggerTransitionParams;
    int64_t mAsyncLoadStart = 0;  ///< nanoseconds
    bool mAsyncLoading = false;
    JuceNorvaneLib::Performance::IPerformanceManager* mPerformanceManager = nullptr;
};

/// An Info record with the nine fields 0 and the rates 44100 and 384000, as a handler starts.
Processor::Info_V6 MakeEmptyHandlerInfo();

} // namespace Norvane::WrapperLib
