#pragma once
// The binary interface between the plug-in module and the engine module.
//
// The two modules are built apart and meet only here: the engine module exports
// GetProcessorFactory (extern "C"), which returns an IProcessorFactory; the factory creates
// processors (IProcessor ... IProcessor_V9); the host drives a processor block by block with a
// NorvaneProcessData record and drains its output packets through the Pop operations.
//
// Rules that keep the two sides compatible:
// - Every interface version derives from the previous one and only appends virtual operations;
//   nothing is removed or reordered. Callers call operations by name, never by table slot.
// - Records that cross the boundary are plain structures with fixed field order and widths
//   (checked by static_assert below); no standard-library type crosses the boundary.
// - bool results are one byte; a caller looks at nothing else.
// - Objects are freed by the module that allocated them: a factory through its deleting
//   destructor, a processor through its own deleting destructor (the engine allocates it
//   16-byte aligned), an Info object by the processor that owns it.
//
// The interface bases carry default bodies for the operations a processor need not implement,
// and IProcessor_V6 carries the processor's head (the Info records the host reads and writes
// directly and the handler pointer). These bodies are inline and are compiled into the engine.
//
// Threading: the host calls one processor from one thread at a time; a processor takes no locks.

#include <cstddef>
#include <cstdint>

#include "processorsdk/include/EngineEvent.h"

namespace Norvane::Processor {

// ---------------------------------------------------------------------------------------------
// Info records. Each version appends fields; every field takes one 32-bit unit.
// ---------------------------------------------------------------------------------------------

/// Processor versions 0 and 1.
struct Info
{
    uint32_t mParameterNumber = 0;  ///< [0] number of parameters; never 0 for a usable processor
    uint32_t mOutputChannels = 2;   ///< [1]
    uint32_t mInputChannels = 0;    ///< [2]
};

/// Processor versions 2 and 3.
struct Info_V2
{
    uint32_t mParameterNumber = 0;   ///< [0]
    uint32_t mOutputChannels = 2;    ///< [1]
    uint32_t mInputChannels = 0;     ///< [2]
    uint32_t mFeedbackBuffers = 0;   ///< [3] float buffers of up to 4096 samples the host supplies
    uint32_t mBlockSize = 44;        ///< [4] internal block; the host writes back GetBlockSizeForSampleRate
    uint32_t mVersion = 2;           ///< [5] interface version of the processor
};

/// Processor version 4.
struct Info_V3
{
    uint32_t mParameterNumber = 0;
    uint32_t mOutputChannels = 2;
    uint32_t mInputChannels = 0;
    uint32_t mFeedbackBuffers = 0;
    uint32_t mBlockSize = 44;
    uint32_t mVersion = 3;
    uint32_t mExtraBuffers = 0;  ///< [6]
};

/// Processor version 5.
struct Info_V4
{
    uint32_t mParameterNumber = 0;
    uint32_t mOutputChannels = 2;
    uint32_t mInputChannels = 0;
    uint32_t mFeedbackBuffers = 0;
    uint32_t mBlockSize = 44;
    uint32_t mVersion = 4;
    uint32_t mExtraBuffers = 0;
    bool mFlag = true;  ///< [7] unused by either side; padded to one 32-bit unit
};

/// Processor versions 6 to 8: an object with a deleting destructor, then fields [0] to [8].
class Info_V5
{
public:
    explicit Info_V5(uint32_t version = 5) : mVersion(version) {}
    Info_V5(const Info_V5&) = default;
    Info_V5& operator=(const Info_V5&) = default;
    virtual ~Info_V5() = default;

    /// The field block as the records of older versions see it (common initial sequence).
    const Info* Fields() const { return reinterpret_cast<const Info*>(&mParameterNumber); }

    uint32_t mParameterNumber = 0;
    uint32_t mOutputChannels = 2;
    uint32_t mInputChannels = 0;
    uint32_t mFeedbackBuffers = 0;
    uint32_t mBlockSize = 44;
    uint32_t mVersion;
    uint32_t mExtraBuffers = 0;
    bool mFlag = true;
    uint32_t mMidiOutputSlots = 0;  ///< [8] additional MIDI output slots of the process data
};

/// Processor version 9: Info_V5 with the accepted sample-rate range.
class Info_V6 : public Info_V5
{
public:
    explicit Info_V6(uint32_t version = 6) : Info_V5(version) {}

    float mMinSampleRate = 44100.0f;
    float mMaxSampleRate = 384000.0f;
};

static_assert(sizeof(Info) == 12 && sizeof(Info_V2) == 24 && sizeof(Info_V3) == 28 && sizeof(Info_V4) == 32);
static_assert(offsetof(Info_V4, mFlag) == 28);
static_assert(sizeof(Info_V5) == 8 + 36 + 4, "vtable pointer, nine 32-bit fields, padding");
static_assert(sizeof(Info_V6) == 56);

// ---------------------------------------------------------------------------------------------
// Packets and the per-block process data.
// ---------------------------------------------------------------------------------------------

/// Parameter index value that means "no parameter" in packets (the all-ones index).
inline constexpr uint32_t kNoParameterIndex = 0xFFFFFFFFu;

struct NorvaneMIDIPacket
{
    uint8_t mStatus = 0;
    uint8_t mData1 = 0;
    uint8_t mData2 = 0;
    uint8_t mReserved = 0;
    uint32_t mSampleOffset = 0;  ///< not read by the engine: every event takes effect at the block start
    uint64_t mByteCount = 3;
};

struct ParameterValuePacket
{
    uint32_t mIndex = kNoParameterIndex;  ///< the processor's own parameter index
    uint32_t mReserved = 0;
    float mValue = 0.0f;  ///< normalised value
};

struct ParameterDataPacket
{
    uint32_t mIndex = kNoParameterIndex;
    uint64_t mSize = 0;            ///< bytes at mData
    const void* mData = nullptr;   ///< owned by the sender; valid until the next block
};

/// One additional MIDI output of the process data; the engine fills both fields.
struct NorvaneMIDIOutputSlot
{
    uint32_t mPacketCount = 0;
    const NorvaneMIDIPacket* mPackets = nullptr;
};

static_assert(sizeof(NorvaneMIDIPacket) == 16);
static_assert(sizeof(ParameterValuePacket) == 12);
static_assert(sizeof(ParameterDataPacket) == 24 && offsetof(ParameterDataPacket, mSize) == 8);
static_assert(sizeof(NorvaneMIDIOutputSlot) == 16);

/// The record the host passes to the process operation for every engine block.
struct NorvaneProcessData
{
    // Host-side fields: the engine neither reads nor writes them.
    void* mHostContext = nullptr;
    uint64_t mHostBlockIndex = 0;

    float** mOutputs = nullptr;     ///< output channel buffers; the engine writes the samples
    float** mInputs = nullptr;      ///< input channel buffers
    uint32_t mNumInputs = 0;
    uint32_t mNumOutputs = 2;
    uint32_t mNumFrames = 0;        ///< frames in this block
    uint32_t mNumMidiPackets = 0;
    const NorvaneMIDIPacket* mMidiPackets = nullptr;
    uint32_t mNumValuePackets = 0;
    const ParameterValuePacket* mValuePackets = nullptr;
    uint32_t mNumDataPackets = 0;
    const ParameterDataPacket* mDataPackets = nullptr;

    // Host-side field: the engine neither reads nor writes it.
    uint64_t mHostTimeStamp = 0;

    uint32_t mNumMidiOutputPackets = 0;                  ///< written by the engine
    const NorvaneMIDIPacket* mMidiOutputPackets = nullptr;  ///< written by the engine
    float** mFeedbackBuffers = nullptr;   ///< Info [3] buffers
    uint32_t mNumFeedbackBuffers = 0;
    uint32_t mOffline = 0;                ///< 1 when the host renders offline
    float mSampleRate = 0.0f;
    float mTempo = 120.0f;                ///< beats per minute; 120 when the host gives none
    uint8_t mPlaying = 0;                 ///< transport playing
    float mSongPosition = 0.0f;           ///< quarter notes at the block start
    float** mExtraBuffers = nullptr;      ///< Info [6] buffers
    uint32_t mNumExtraBuffers = 0;
    NorvaneMIDIOutputSlot** mMidiOutputSlots = nullptr;  ///< Info [8] slot records
    uint32_t mNumMidiOutputSlots = 0;
    uint32_t mHostValueA = 0;             ///< passed on to the engine's process context unchanged
    float mHostValueB = 0.0f;             ///< passed on to the engine's process context unchanged
};

/// The record GetParameterName and GetParameterInfo fill; the caller zeroes it first.
struct ParameterInfo
{
    char mName[256] = {};        ///< zero-terminated
    float mUnused1 = 0.0f;
    float mUnused2 = 1.0f;
    uint32_t mFlag = 0;          ///< must stay 0 for the host to treat the parameters as plain
    uint32_t mReserved = 0;
    uint32_t mKind = 1;          ///< 1 value parameter, 0 data parameter
    uint64_t mDataSize = 0;      ///< bytes of a data parameter
};
static_assert(sizeof(ParameterInfo) == 288 && offsetof(ParameterInfo, mDataSize) == 280);

inline constexpr uint32_t kValueParameter = 1;
inline constexpr uint32_t kDataParameter = 0;

// ---------------------------------------------------------------------------------------------
// Interfaces.
// ---------------------------------------------------------------------------------------------

/// The host's object through which a processor reports. The processor never owns it.
class IProcessorHandler
{
public:
    /// severity 1 is a warning, 2 an error, anything else a notice.
    virtual void Log(const char* text, int32_t severity) = 0;
    virtual void Dump(const void* data, uint64_t size) = 0;
    virtual ~IProcessorHandler() = default;
};

class IProcessor;

/// Returned by the engine module's export GetProcessorFactory; the caller owns it.
class IProcessorFactory
{
public:
    static constexpr size_t kTextSize = 256;

    virtual uint32_t GetInterfaceVersion() = 0;
    /// A new processor, or null when memory is short. Free it through its deleting destructor.
    virtual IProcessor* CreateProcessor() = 0;
    virtual ~IProcessorFactory() = default;

    // The texts the host logs after loading, each zero-terminated.
    char mVersion[kTextSize] = {};
    char mVendor[kTextSize] = {};
    char mName[kTextSize] = {};
};

/// Signature of the engine module's export.
using GetProcessorFactoryFunction = IProcessorFactory* (*)();
inline constexpr const char* kGetProcessorFactoryName = "GetProcessorFactory";

/// Version 1 operations.
class IProcessor
{
public:
    /// The field block of the processor's Info object (read the record of the processor's version).
    virtual const Info* GetInfo() = 0;
    virtual bool ProcessV1(NorvaneProcessData* data) = 0;
    virtual bool SetSampleRate(const float* rate) = 0;
    /// Only the handler is used by the engine of this system.
    virtual bool Init(IProcessorHandler* handler, void* hostContext, uint32_t hostParameterOffset) = 0;
    virtual bool Terminate() = 0;
    virtual bool Reserved5() { return true; }
    virtual bool Reserved6() { return true; }
    virtual bool GetParameterValue(uint32_t index, float* value) = 0;
    virtual bool SetParameterValue(uint32_t index, float value) = 0;
    virtual bool GetParameterData(uint32_t /*index*/, void* /*buffer*/, uint32_t* /*size*/) { return false; }
    virtual bool SetParameterData(uint32_t /*index*/, const void* /*data*/, uint32_t* /*size*/) { return false; }
    virtual bool GetParameterName(uint32_t index, ParameterInfo* info) = 0;
    virtual bool GetParameterInfo(uint32_t index, uint32_t* id, ParameterInfo* info)
    {
        if (!GetParameterName(index, info))
            return false;
        *id = index;
        return true;
    }
    virtual ~IProcessor() = default;

protected:
    IProcessor() = default;
    IProcessor(const IProcessor&) = delete;
    IProcessor& operator=(const IProcessor&) = delete;
};

class IProcessor_V2 : public IProcessor
{
public:
    virtual uint32_t GetVersion() = 0;
    virtual uint32_t GetParameterCount() = 0;
    virtual bool ProcessV2(NorvaneProcessData* /*data*/) { return false; }
    virtual bool PushMidiEvent(const NorvaneMIDIPacket* /*packet*/) { return true; }
    /// Called last by Init.
    virtual bool InitHook() { return true; }
    /// Called by Terminate.
    virtual bool TerminateHook() { return true; }
    virtual bool Reserved20() { return false; }
    virtual bool ClearMidiQueue() { return true; }
    /// Called by the host after the block's parameter packets and before its MIDI packets.
    virtual bool BeforeMidiHook() { return true; }
    virtual bool PopOutputValuePackets(const ParameterValuePacket** packets, int32_t* count)
    {
        *packets = nullptr;
        *count = 0;
        return true;
    }
    virtual bool PopOutputDataPackets(const ParameterDataPacket** packets, int32_t* count)
    {
        *packets = nullptr;
        *count = 0;
        return true;
    }
    virtual bool PopOutputMidiPackets(const NorvaneMIDIPacket** packets, int32_t* count)
    {
        *packets = nullptr;
        *count = 0;
        return true;
    }
    virtual uint32_t GetBlockSizeForSampleRate(float rate) = 0;
};

class IProcessor_V3 : public IProcessor_V2
{
public:
    virtual bool ProcessV3(NorvaneProcessData* /*data*/) { return false; }
};

class IProcessor_V4 : public IProcessor_V3
{
public:
    virtual bool ProcessV4(NorvaneProcessData* /*data*/) { return false; }
};

class IProcessor_V5 : public IProcessor_V4
{
public:
    /// Total latency in samples: the processing latency plus one internal block.
    virtual uint32_t GetLatency()
    {
        return GetProcessingLatency() + reinterpret_cast<const Info_V2*>(GetInfo())->mBlockSize;
    }
    virtual uint32_t GetProcessingLatency() { return 0; }
};

/// Version 6 adds the processor head. The head's records carry their own version numbers.
class IProcessor_V6 : public IProcessor_V5
{
public:
    /// Takes ownership of `infoObject`; without one, an Info_V5 of version 6 is created.
    explicit IProcessor_V6(Info_V5* infoObject = nullptr)
        : mInfoObject(infoObject != nullptr ? infoObject : new Info_V5(6))
    {
        mHeadInfoV2.mVersion = 3;
        mHeadInfoV3.mVersion = 4;
        mHeadInfoV4.mVersion = 5;
    }
    ~IProcessor_V6() override { delete mInfoObject; }

    const Info* GetInfo() override { return mInfoObject->Fields(); }
    bool ProcessV1(NorvaneProcessData* /*data*/) override { return false; }
    bool Init(IProcessorHandler* handler, void* /*hostContext*/, uint32_t /*hostParameterOffset*/) override
    {
        const uint32_t count = GetParameterCount();
        mInfoObject->mParameterNumber = count;
        mHeadInfoV2.mParameterNumber = count;
        mHeadInfoV3.mParameterNumber = count;
        mHeadInfoV4.mParameterNumber = count;
        mHandler = handler;
        return InitHook();
    }
    bool Terminate() override { return TerminateHook(); }
    uint32_t GetVersion() override { return mInfoObject->mVersion; }
    uint32_t GetBlockSizeForSampleRate(float /*rate*/) override { return mHeadInfoV2.mBlockSize; }

    virtual bool ProcessV6(NorvaneProcessData* data) = 0;
    virtual void Reserved32() {}
    virtual void Reserved33() {}
    virtual Info_V5* GetInfoObject() { return mInfoObject; }

    // The head: read and written by the host directly.
    Info_V2 mHeadInfoV2;
    IProcessorHandler* mHandler = nullptr;
    Info_V3 mHeadInfoV3;
    Info_V4 mHeadInfoV4;
    Info_V5* mInfoObject;
};

class IProcessor_V7 : public IProcessor_V6
{
public:
    /// Without an Info object, an Info_V5 of version 7 is created.
    explicit IProcessor_V7(Info_V5* infoObject = nullptr)
        : IProcessor_V6(infoObject != nullptr ? infoObject : new Info_V5(7))
    {
    }
    virtual bool IsLoading() { return false; }
    virtual void Reserved36() {}
};

class IProcessor_V8 : public IProcessor_V7
{
public:
    using IProcessor_V7::IProcessor_V7;
    /// Block processing of versions 8 and 9.
    virtual bool Process(NorvaneProcessData* data) = 0;
};

class IProcessor_V9 : public IProcessor_V8
{
public:
    using IProcessor_V8::IProcessor_V8;
    virtual Info_V6* GetInfoObjectV6() = 0;
};

/// Process slot a host uses for a processor of the given version (read from Info [5]).
enum class ProcessSlot
{
    V1,
    V2,
    V3,
    V4,
    V6,
    V8
};
inline constexpr ProcessSlot ProcessSlotForVersion(uint32_t version)
{
    return version <= 1 ? ProcessSlot::V1
         : version == 2 ? ProcessSlot::V2
         : version == 3 ? ProcessSlot::V3
         : version <= 5 ? ProcessSlot::V4
         : version <= 7 ? ProcessSlot::V6
                        : ProcessSlot::V8;
}

}  // namespace Norvane::Processor
