#pragma once
// EngineHost: drives one engine processor the way the plug-in module's engine host does.
//
// Open creates the processor from a factory, initialises it with a handler that prints the
// engine's log lines to stderr, checks its parameter set (count not 0, every name readable and
// unique) and reads its Info. Prepare runs the sample-rate set-up (block size query, Info
// write-back, SetSampleRate). RenderBlock runs one engine block with the host's calling order:
// ClearMidiQueue, parameter values, the pre-MIDI hook, MIDI, Process, then the three pops.
// Flush-to-zero and denormals-are-zero are set for the duration of each block, as a host does.
//
// Errors throw std::runtime_error with a message for the user. Single-threaded.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "processorsdk/include/NorvaneProcessorInterface.h"
#include "tools/kestrel-render/EngineLibrary.h"

namespace Norvane::render {

/// Prints the engine's log lines to stderr.
class StderrHandler final : public Processor::IProcessorHandler
{
public:
    void Log(const char* text, int32_t severity) override;
    void Dump(const void* data, uint64_t size) override;
};

struct ParameterEntry
{
    uint32_t mId = 0;
    std::string mName;
    bool mIsData = false;
};

class EngineHost
{
public:
    static constexpr uint32_t kMaxBlockSize = 4095;
    static constexpr int32_t kMaxValuePacketsPerBlock = 4096;
    static constexpr int32_t kMaxMidiPacketsPerBlock = 1024;

    /// Creates and initialises a processor of the factory; throws when the engine is refused.
    void Open(Processor::IProcessorFactory& factory);
    /// Releases the processor (Terminate, then its deleting destructor).
    void Close();
    ~EngineHost() { Close(); }

    uint32_t GetVersion() const { return mVersion; }
    uint32_t GetOutputChannels() const { return mOutputChannels; }
    const std::vector<ParameterEntry>& GetParameters() const { return mParameters; }
    /// The parameter index of a name; throws when the engine has no such parameter.
    uint32_t FindParameter(const std::string& name) const;
    /// The parameter index of a name, or kNoParameterIndex.
    uint32_t FindParameterIndex(const std::string& name) const;
    /// The engine's normalised value of a value parameter; false when the engine gives none.
    bool GetParameterValue(uint32_t index, float& value) const;
    /// The accepted sample-rate range (from the processor's Info_V6; 44100..384000 by default).
    float GetMinSampleRate() const { return mMinSampleRate; }
    float GetMaxSampleRate() const { return mMaxSampleRate; }

    /// Sets the processor up for the rate; returns its internal block size.
    uint32_t Prepare(float sampleRate);
    uint32_t GetBlockSize() const { return mBlockSize; }

    /// Renders one engine block of GetBlockSize() frames into `outputs` (one pointer per output
    /// channel) after delivering the parameter values and MIDI packets.
    void RenderBlock(float** outputs, const std::vector<Processor::ParameterValuePacket>& values,
                     const std::vector<Processor::NorvaneMIDIPacket>& midi);

    /// Time spent inside the engine's block calls so far.
    std::chrono::nanoseconds GetEngineTime() const { return mEngineTime; }
    /// Output packets received so far (value, data, MIDI).
    uint64_t GetValuePacketsReceived() const { return mValuePacketsReceived; }
    uint64_t GetDataPacketsReceived() const { return mDataPacketsReceived; }
    uint64_t GetMidiPacketsReceived() const { return mMidiPacketsReceived; }
    /// Positions, within the values of the last RenderBlock, of those the engine's
    /// SetParameterValue refused.
    const std::vector<size_t>& GetRefusedValues() const { return mRefusedValues; }

private:
    StderrHandler mHandler;
    ProcessorPtr mProcessor;
    uint32_t mVersion = 0;
    uint32_t mOutputChannels = 2;
    float mMinSampleRate = 44100.0f;
    float mMaxSampleRate = 384000.0f;
    uint32_t mBlockSize = 0;
    float mSampleRate = 0.0f;
    uint64_t mBlockIndex = 0;
    std::vector<ParameterEntry> mParameters;
    std::map<std::string, uint32_t> mIndexByName;
    std::chrono::nanoseconds mEngineTime{0};
    uint64_t mValuePacketsReceived = 0;
    uint64_t mDataPacketsReceived = 0;
    uint64_t mMidiPacketsReceived = 0;
    std::vector<size_t> mRefusedValues;
};

}  // namespace Norvane::render
