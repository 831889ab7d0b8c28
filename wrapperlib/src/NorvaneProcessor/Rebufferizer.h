// Rebufferizer: runs a processor in engine blocks of its own fixed size (mBlockSize, 44 samples
// at 44.1 kHz for the product engine) from host blocks of any size from 1 to 4096 samples.
//
// Every plug-in handler of a processor of interface version 2 to 9 owns one. Process collects the
// host's input into the engine block being filled, runs the processor once per completed engine
// block (through EngineBlockRunner::ProcessBlock), and hands the output back to the host exactly
// one engine block late: the first mBlockSize output samples after Reset are silence. In the
// fixed-block mode of a standalone host whose block is a multiple of mBlockSize the host block is
// cut straight into engine blocks and the output comes without delay.
//
// Parameters: the host's sample-accurate packets (grouped by id, in time order) become one value
// per parameter and engine block, interpolated linearly between the packets; values at the end of
// a host block are carried to the next one, so a ramp that spans several host blocks continues
// smoothly. MIDI packets go to the engine block that holds their host sample (an offset beyond the
// host block lands on its last sample, a negative one is dropped). The engine's MIDI output, slot
// MIDI output and output parameter values come back with the audio, one engine block late.
//
// Ids in host packets are global processor parameter ids; the handler's parameter id base is
// stored here for the engine block calls (ProcessEngineBlock), which send id - base.
//
// Threading: SetUp, Reset, SetBlockSize and SetFixedHostBlockSize run on a control thread while
// no Process runs (the handler serialises them). Process and ProcessEngineBlock run on the thread
// that processes the handler's slot; they take no locks, allocate nothing and never throw (the
// processor's own calls excepted). Size-check failures are printed to standard output; full lists
// drop their excess silently.
#pragma once

#include "processorsdk/include/NorvaneProcessorInterface.h"
#include "wrapperlib/src/NorvaneProcessor/CarriedParameterList.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessDataWithBuffers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Norvane::WrapperLib {

/// The two calls the rebufferizer makes back into its handler during Process.
class EngineBlockRunner
{
public:
    /// The processor's present value of a global parameter id (0.0 when it gives none).
    virtual float CurrentValue(uint32_t globalId) = 0;
    /// Runs one engine block on the rebufferizer's engine-block record; the answer is not used.
    virtual void ProcessBlock(ProcessDataWithBuffers& engineRecord) = 0;

protected:
    ~EngineBlockRunner() = default;
};

class Rebufferizer
{
public:
    /// Samples of one channel buffer; also the largest host block.
    static constexpr uint32_t kChannelBufferSize = 4096;

    Rebufferizer();
    virtual ~Rebufferizer();
    Rebufferizer(const Rebufferizer&) = delete;
    Rebufferizer& operator=(const Rebufferizer&) = delete;

    /// Takes the processor's Info (channel counts, block size, version, MIDI output slots), sizes
    /// the channel buffers, wires both records, stores the parameter id base and forgets carried
    /// values; then Reset. Answers false, changing nothing, for a block size of 0 or above 4095.
    /// Until a successful SetUp, Process answers false. Control thread; allocates.
    bool SetUp(const Processor::Info_V6& info, uint32_t parameterIdBase);

    /// Silences the output and feedback buffers and starts a new engine block (fill 0, block
    /// transport cleared).
    void Reset();

    /// The processor's new engine block size (the handler refuses sizes above 4095); fill and the
    /// block transport start again from 0. Answers false, changing nothing, for 0 or above 4095.
    bool SetBlockSize(uint32_t blockSize);

    /// The fixed host block size of a standalone host, or none. A size of 4096 or more turns the
    /// mode off and answers false; otherwise a size turns it on and restarts the engine block.
    bool SetFixedHostBlockSize(std::optional<uint32_t> hostBlockSize);
    std::optional<uint32_t> GetFixedHostBlockSize() const;

    /// Runs the host block `host` (its lists already hold the block's parameter and MIDI
    /// traffic): engine blocks through `runner`, the engine's delayed output into `host`'s output
    /// channels and lists. False, with a line on standard output and nothing else done, when the
    /// host has more inputs or outputs than set up or a different feedback channel count.
    /// Audio thread.
    bool Process(ProcessDataWithBuffers& host, EngineBlockRunner& runner);

    /// The fixed sequence of processor calls for one engine block, by the set-up version:
    /// ClearMidiQueue, SetParameterValue per packet (id - base; id -1 is logged, ids below the
    /// base skipped), BeforeMidiHook, PushMidiEvent per packet, the version's process operation,
    /// then PopOutputValuePackets into the record's output parameter list (ids + base). Denormals
    /// are flushed to zero for the block. Answers the process operation's answer.
    /// Audio thread; `processor` is of the set-up version (2 to 9).
    bool ProcessEngineBlock(uint32_t parameterIdBase, Processor::IProcessor& processor,
                            ProcessDataWithBuffers& engineRecord) const;

    const Processor::Info_V6& GetInfo() const { return mInfo; }
    uint32_t GetParameterIdBase() const { return mParameterIdBase; }
    uint32_t GetFillPosition() const { return mFill; }
    /// Engine blocks completed by the last Process call.
    uint32_t GetBlocksThisCall() const { return mBlocksThisCall; }

private:
    /// One kind of channels (inputs, side inputs, outputs, feedback): zero-filled buffers of
    /// kChannelBufferSize samples and the pointer array the records show.
    struct ChannelBufferSet
    {
        std::vector<std::unique_ptr<float[]>> mChannels;
        std::vector<float*> mPointers;
    };

    /// Where TransferParameters and CarryParameters store what they find.
    enum class Target
    {
        EngineBlock,
        Carried
    };

    void AssignChannelBuffers(ChannelBufferSet& set, uint32_t channelCount, float**& recordChannels,
                              uint32_t& recordCount);
    bool CheckChannelCounts(const ProcessDataWithBuffers& host) const;
    void CopyInput(const ProcessDataWithBuffers& host, uint32_t hostPosition, uint32_t count);
    void TransferMidi(const ProcessDataWithBuffers& host, uint32_t hostPosition, uint32_t window);
    void SetEngineTransport(bool firstStepOfCall, float hostSongPosition, float beatsPerSample, uint8_t playing);
    void ReplayCarried();

    /// The engine-block value of each host parameter run at host position `hostPosition`
    /// (interpolated between packets, from carried values or the processor's own value), stored
    /// at `engineOffset` of the engine block.
    void TransferParameters(const ProcessDataWithBuffers& host, int32_t hostPosition, int32_t window,
                            int32_t engineOffset, EngineBlockRunner& runner);
    /// The same values kept in the carried list for the next step or host block.
    void CarryParameters(const ProcessDataWithBuffers& host, int32_t hostPosition, int32_t window,
                         int32_t engineOffset);
    void ApplyParameterRuns(const ProcessDataWithBuffers& host, Target target, int32_t hostPosition, int32_t window,
                            int32_t engineOffset, uint32_t carriedSearchCount, EngineBlockRunner* runner);
    void StoreParameter(Target target, uint32_t id, int32_t engineOffset, float value);
    void MarkHostParameterIds(const ProcessDataWithBuffers& host);

    /// Output audio at the fill position and output lists with offsets below `count` go to the
    /// host at `hostPosition`; consuming removes them from `source` and moves the rest earlier.
    void CopyOutput(ProcessDataWithBuffers& source, ProcessDataWithBuffers& host, uint32_t hostPosition,
                    uint32_t count, bool consume);
    void MoveEngineOutputToHold();

    Processor::Info_V6 mInfo;
    uint32_t mParameterIdBase = 0;

    ChannelBufferSet mInputBuffers;
    ChannelBufferSet mSideInputBuffers;
    ChannelBufferSet mOutputBuffers;
    ChannelBufferSet mFeedbackBuffers;

    std::unique_ptr<ProcessDataWithBuffers> mEngineRecord;
    std::unique_ptr<ProcessDataWithBuffers> mHoldRecord;

    CarriedParameterList mCarried;

    bool mIsSetUp = false;
    uint32_t mFill = 0;
    float mBlockTempo = 0.0f;
    float mBlockSongPosition = 0.0f;
    uint8_t mBlockPlaying = 0;

    std::optional<uint32_t> mFixedHostBlockSize;

    uint32_t mBlocksThisCall = 0;
    bool mShortHostBlock = false;
    uint32_t mCarryClock = 1;
    uint32_t mCarryHorizon = 0;
};

} // namespace Norvane::WrapperLib
