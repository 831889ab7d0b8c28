#include "wrapperlib/src/NorvaneProcessor/Rebufferizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Norvane::WrapperLib {

using Processor::NorvaneMIDIPacket;
using Processor::ParameterValuePacket;

namespace {

constexpr uint32_t kMaxBlockSize = Rebufferizer::kChannelBufferSize - 1;

// A jump of the host's song position smaller than this (in quarter notes) is rounding, not a jump.
constexpr float kSongPositionTolerance = 0.00001f;

// Sample offsets travel as unsigned 32-bit fields but mean signed ones: a negative offset must
// stay negative (and be dropped) instead of landing beyond the block.
inline int32_t SignedOffset(uint32_t field)
{
    return static_cast<int32_t>(field);
}

inline uint32_t& OffsetField(NorvaneMIDIPacket& packet)
{
    return packet.mSampleOffset;
}
inline uint32_t& OffsetField(ParameterValuePacket& packet)
{
    return packet.mReserved;
}
inline uint32_t OffsetField(const NorvaneMIDIPacket& packet)
{
    return packet.mSampleOffset;
}
inline uint32_t OffsetField(const ParameterValuePacket& packet)
{
    return packet.mReserved;
}

// Appends the source packets whose offset is below `count` to the target list, shifted by the
// host position, while the target has room. When consuming, the source then keeps only the
// packets at or beyond `count`, moved `count` samples earlier (packets that did not fit into the
// target are gone all the same). `target` may be null: nothing fits.
template <typename Packet>
void CopyTimedPackets(const Packet* source, uint32_t& sourceCount, Packet* writableSource, Packet* target,
                      uint32_t& targetCount, uint32_t targetCapacity, uint32_t hostPosition, uint32_t count, bool consume)
{
    if (source == nullptr)
        return;
    for (uint32_t i = 0; i < sourceCount; ++i)
    {
        if (OffsetField(source[i]) < count && target != nullptr && targetCount < targetCapacity)
        {
            Packet& copy = target[targetCount++];
            copy = source[i];
            OffsetField(copy) += hostPosition;
        }
    }
    if (!consume || writableSource == nullptr)
        return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < sourceCount; ++i)
    {
        if (OffsetField(writableSource[i]) >= count)
        {
            writableSource[kept] = writableSource[i];
            OffsetField(writableSource[kept]) -= count;
            ++kept;
        }
    }
    sourceCount = kept;
}

void ZeroChannels(float** channels, size_t channelCount)
{
    for (size_t channel = 0; channel < channelCount; ++channel)
        std::fill_n(channels[channel], Rebufferizer::kChannelBufferSize, 0.0f);
}

} // namespace

Rebufferizer::Rebufferizer()
    : mEngineRecord(std::make_unique<ProcessDataWithBuffers>()),
      mHoldRecord(std::make_unique<ProcessDataWithBuffers>())
{
}

Rebufferizer::~Rebufferizer() = default;

bool Rebufferizer::SetUp(const Processor::Info_V6& info, uint32_t parameterIdBase)
{
    if (info.mBlockSize == 0 || info.mBlockSize > kMaxBlockSize)
        return false;
    mInfo = info;

    ProcessDataWithBuffers& engine = *mEngineRecord;
    AssignChannelBuffers(mInputBuffers, mInfo.mInputChannels, engine.mInputs, engine.mNumInputs);
    AssignChannelBuffers(mSideInputBuffers, mInfo.mExtraBuffers, engine.mExtraBuffers, engine.mNumExtraBuffers);
    AssignChannelBuffers(mOutputBuffers, mInfo.mOutputChannels, engine.mOutputs, engine.mNumOutputs);
    AssignChannelBuffers(mFeedbackBuffers, mInfo.mFeedbackBuffers, engine.mFeedbackBuffers,
                         engine.mNumFeedbackBuffers);
    engine.mNumFrames = mInfo.mBlockSize;

    // The hold record keeps the last engine block's output until the host has taken it: the same
    // output and feedback buffers, no inputs.
    ProcessDataWithBuffers& hold = *mHoldRecord;
    hold.mOutputs = engine.mOutputs;
    hold.mNumOutputs = engine.mNumOutputs;
    hold.mFeedbackBuffers = engine.mFeedbackBuffers;
    hold.mNumFeedbackBuffers = engine.mNumFeedbackBuffers;
    hold.mInputs = nullptr;
    hold.mNumInputs = 0;
    hold.mExtraBuffers = nullptr;
    hold.mNumExtraBuffers = 0;

    for (ProcessDataWithBuffers* record : {&engine, &hold})
    {
        record->mNumValuePackets = 0;
        record->mNumMidiPackets = 0;
        record->mNumOutputParameterPackets = 0;
        record->RestoreOutputLists();
        if (mInfo.mMidiOutputSlots != 0)
        {
            record->mNumMidiOutputSlots = mInfo.mMidiOutputSlots;
            record->ResetMidiOutputSlots();
        }
    }

    mParameterIdBase = parameterIdBase;
    mCarried.Clear();
    mCarryClock = 1;
    mCarryHorizon = 0;
    mIsSetUp = true;
    Reset();
    return true;
}

void Rebufferizer::AssignChannelBuffers(ChannelBufferSet& set, uint32_t channelCount, float**& recordChannels,
                                        uint32_t& recordCount)
{
    set.mChannels.resize(channelCount);
    for (std::unique_ptr<float[]>& channel : set.mChannels)
        if (!channel)
            channel = std::make_unique<float[]>(kChannelBufferSize);  // value-initialised: zeros
    set.mPointers.resize(channelCount);
    for (uint32_t channel = 0; channel < channelCount; ++channel)
        set.mPointers[channel] = set.mChannels[channel].get();
    recordChannels = channelCount != 0 ? set.mPointers.data() : nullptr;
    recordCount = channelCount;
}

void Rebufferizer::Reset()
{
    ZeroChannels(mOutputBuffers.mPointers.data(), mOutputBuffers.mPointers.size());
    ZeroChannels(mFeedbackBuffers.mPointers.data(), mFeedbackBuffers.mPointers.size());
    mFill = 0;
    mBlockTempo = 0.0f;
    mBlockSongPosition = 0.0f;
    mBlockPlaying = 0;
}

bool Rebufferizer::SetBlockSize(uint32_t blockSize)
{
    if (blockSize == 0 || blockSize > kMaxBlockSize)
        return false;
    mInfo.mBlockSize = blockSize;
    mEngineRecord->mNumFrames = blockSize;
    mFill = 0;
    mBlockTempo = 0.0f;
    mBlockSongPosition = 0.0f;
    mBlockPlaying = 0;
    return true;
}

bool Rebufferizer::SetFixedHostBlockSize(std::optional<uint32_t> hostBlockSize)
{
    if (hostBlockSize && *hostBlockSize >= kChannelBufferSize)
    {
        mFixedHostBlockSize.reset();
        return false;
    }
    mFixedHostBlockSize = hostBlockSize;
    if (mFixedHostBlockSize)
        mFill = 0;
    return true;
}

std::optional<uint32_t> Rebufferizer::GetFixedHostBlockSize() const
{
    return mFixedHostBlockSize;
}

bool Rebufferizer::CheckChannelCounts(const ProcessDataWithBuffers& host) const
{
    // These go to standard output, not to the log: a host that breaks its own set-up is told at
    // once, whatever the log configuration.
    if (host.mNumInputs > mInfo.mInputChannels)
    {
        std::printf("Data input (%u) bigger than rebufferizer init (%u)\n", host.mNumInputs, mInfo.mInputChannels);
        return false;
    }
    if (host.mNumOutputs > mInfo.mOutputChannels)
    {
        std::printf("Data output (%u) bigger than rebufferizer init (%u)\n", host.mNumOutputs, mInfo.mOutputChannels);
        return false;
    }
    if (host.mNumFeedbackBuffers != mInfo.mFeedbackBuffers)
    {
        std::printf("Data feedback (%u) not equal to rebufferizer init (%u)\n", host.mNumFeedbackBuffers,
                    mInfo.mFeedbackBuffers);
        return false;
    }
    return true;
}

bool Rebufferizer::Process(ProcessDataWithBuffers& host, EngineBlockRunner& runner)
{
    if (!mIsSetUp || !CheckChannelCounts(host))
        return false;

    ProcessDataWithBuffers& engine = *mEngineRecord;
    ProcessDataWithBuffers& hold = *mHoldRecord;
    const uint32_t version = mInfo.mVersion;
    const uint32_t blockSize = mInfo.mBlockSize;
    const uint32_t hostFrames = host.mNumFrames;
    const bool direct =
        mFixedHostBlockSize && hostFrames == *mFixedHostBlockSize && *mFixedHostBlockSize % blockSize == 0;

    const uint32_t sideInputs = version >= 4 ? std::min(host.mNumExtraBuffers, mInfo.mExtraBuffers) : 0;
    // The engine writes one list per announced slot into the record's slot array: never announce
    // more slots than the record holds.
    const uint32_t midiOutputSlots =
        version >= 6 ? std::min(host.mNumMidiOutputSlots, ProcessDataWithBuffers::kMaxMidiOutputSlots) : 0;
    for (ProcessDataWithBuffers* record : {&engine, &hold})
    {
        record->mOffline = host.mOffline;
        record->mSampleRate = host.mSampleRate;
        record->mTempo = host.mTempo;
        record->mPlaying = host.mPlaying;
        if (version >= 3)
            record->mSongPosition = host.mSongPosition;
        record->mNumInputs = host.mNumInputs;
        record->mNumOutputs = host.mNumOutputs;
        record->mNumFeedbackBuffers = host.mNumFeedbackBuffers;
        record->mNumExtraBuffers = sideInputs;
        record->mNumMidiOutputSlots = midiOutputSlots;
    }
    hold.mNumInputs = 0;
    hold.mNumExtraBuffers = 0;
    engine.mNumFrames = blockSize;

    // Processors before version 3 know no song position.
    const float tempo = host.mTempo;
    const uint8_t playing = host.mPlaying;
    float songPosition = 0.0f;
    float beatsPerSample = 0.0f;
    if (version >= 3)
    {
        songPosition = host.mSongPosition;
        if (host.mSampleRate > 0.0f)
            beatsPerSample = (1.0f / 60.0f) / host.mSampleRate * tempo;
    }

    MarkHostParameterIds(host);
    mBlocksThisCall = 0;
    mShortHostBlock = hostFrames < blockSize;
    uint32_t hostPosition = 0;
    uint32_t remaining = hostFrames;
    uint32_t consumed = blockSize;

    while (remaining > 0)
    {
        if (mFill == 0)
        {
            mBlockTempo = tempo;
            mBlockSongPosition = playing != 0 ? static_cast<float>(hostPosition) * beatsPerSample + songPosition : 0.0f;
            mBlockPlaying = playing;
        }

        // The carry clock counts engine blocks (host calls for short host blocks); the horizon
        // marks the stamps already replayed. Values carried at the end of the last step (offset
        // -1) and not yet replayed go to this engine block unless the host block brings the id.
        if (mCarryHorizon != mCarryClock - 1 && mCarried.Count() > 0 && mCarried[0].mOffset == -1)
        {
            ReplayCarried();
            mCarryHorizon = mCarryClock - 1;
        }
        else if (mBlocksThisCall == 0)
        {
            const uint32_t lag = mShortHostBlock ? blockSize / hostFrames + 1 : 2;
            if (mCarryHorizon < mCarryClock && mCarryClock > lag && mCarryHorizon < mCarryClock - lag)
                mCarryHorizon = mCarryClock - lag;
        }
        if (mShortHostBlock)
            ++mCarryClock;

        const uint32_t space = blockSize - mFill;
        if (remaining >= space)
        {
            CopyInput(host, hostPosition, space);
            if (mFill == 0 || mShortHostBlock)
                TransferParameters(host, static_cast<int32_t>(hostPosition), static_cast<int32_t>(space),
                                   static_cast<int32_t>(mFill), runner);
            TransferMidi(host, hostPosition, space);
            if (!direct)
                CopyOutput(hold, host, hostPosition, space, true);
            SetEngineTransport(remaining == hostFrames, songPosition, beatsPerSample, playing);

            runner.ProcessBlock(engine);
            ++mBlocksThisCall;
            if (!mShortHostBlock)
                ++mCarryClock;
            engine.mNumValuePackets = 0;
            engine.mNumMidiPackets = 0;

            if (direct)
                CopyOutput(engine, host, hostPosition, space, false);
            else
                MoveEngineOutputToHold();
            engine.RestoreOutputLists();
            engine.mNumOutputParameterPackets = 0;

            hostPosition += space;
            remaining -= space;
            mFill = 0;
        }
        else
        {
            CopyInput(host, hostPosition, remaining);
            if (engine.mNumValuePackets == 0 || mShortHostBlock)
                TransferParameters(host, static_cast<int32_t>(hostPosition), static_cast<int32_t>(space),
                                   static_cast<int32_t>(mFill), runner);
            TransferMidi(host, hostPosition, remaining);
            CopyOutput(hold, host, hostPosition, remaining, true);
            mFill += remaining;
            hostPosition += remaining;
            consumed = remaining;
            remaining = 0;
        }

        if (mCarried.Count() > 0)
        {
            // Carried offsets move from the engine block they were kept for to this step's host
            // positions, pick up the values at the step's last sample, and are then kept at the
            // sample before the fill position.
            const int32_t shift = static_cast<int32_t>(hostPosition) - static_cast<int32_t>(consumed) + 1;
            const uint32_t existing = mCarried.Count();
            for (uint32_t i = 0; i < existing; ++i)
                mCarried[i].mOffset += shift;
            CarryParameters(host, static_cast<int32_t>(hostPosition) - 1, static_cast<int32_t>(consumed) - 1,
                            static_cast<int32_t>(mFill) - 1);
            for (uint32_t i = 0; i < existing; ++i)
                mCarried[i].mOffset = static_cast<int32_t>(mFill) - 1;
        }
    }

    // Values already replayed are forgotten; the stamps start again from 0 before the clock wraps.
    mCarried.RemoveStampsUpTo(mCarryHorizon);
    if (mCarryHorizon >= 0x80000000u)
    {
        for (uint32_t i = 0; i < mCarried.Count(); ++i)
            mCarried[i].mStamp -= mCarryHorizon;
        mCarryClock -= mCarryHorizon;
        mCarryHorizon = 0;
    }
    CarryParameters(host, static_cast<int32_t>(hostPosition) - 1, static_cast<int32_t>(consumed) - 1,
                    static_cast<int32_t>(mFill) - 1);
    return true;
}

void Rebufferizer::CopyInput(const ProcessDataWithBuffers& host, uint32_t hostPosition, uint32_t count)
{
    const ProcessDataWithBuffers& engine = *mEngineRecord;
    auto copyChannels = [&](float* const* hostChannels, float* const* engineChannels, uint32_t channelCount) {
        for (uint32_t channel = 0; channel < channelCount; ++channel)
        {
            float* target = engineChannels[channel] + mFill;
            const float* source = hostChannels != nullptr ? hostChannels[channel] : nullptr;
            if (source != nullptr)
                std::memcpy(target, source + hostPosition, count * sizeof(float));
            else
                std::fill_n(target, count, 0.0f);
        }
    };
    copyChannels(host.mInputs, engine.mInputs, engine.mNumInputs);
    copyChannels(host.mExtraBuffers, engine.mExtraBuffers, engine.mNumExtraBuffers);
}

void Rebufferizer::TransferMidi(const ProcessDataWithBuffers& host, uint32_t hostPosition, uint32_t window)
{
    ProcessDataWithBuffers& engine = *mEngineRecord;
    if (host.mMidiPackets == nullptr)
        return;
    const uint32_t capacity = ProcessDataWithBuffers::kMidiInputCapacity;
    const uint32_t considered = std::min(host.mNumMidiPackets, capacity - std::min(engine.mNumMidiPackets, capacity));
    const int64_t windowStart = hostPosition;
    const int64_t windowEnd = windowStart + window;
    const int64_t hostFrames = host.mNumFrames;
    NorvaneMIDIPacket* list = engine.MidiInput();
    for (uint32_t i = 0; i < considered && engine.mNumMidiPackets < capacity; ++i)
    {
        const int64_t offset = SignedOffset(host.mMidiPackets[i].mSampleOffset);
        int64_t engineOffset = -1;
        if (offset >= windowStart && offset < windowEnd)
            engineOffset = offset - windowStart + mFill;
        else if (offset >= hostFrames && windowEnd >= hostFrames)
            engineOffset = mFill + (hostFrames - 1 - windowStart);  // late events land on the last sample
        if (engineOffset < 0)
            continue;
        NorvaneMIDIPacket& packet = list[engine.mNumMidiPackets++];
        packet = host.mMidiPackets[i];
        packet.mSampleOffset = static_cast<uint32_t>(engineOffset);
    }
}

void Rebufferizer::SetEngineTransport(bool firstStepOfCall, float hostSongPosition, float beatsPerSample,
                                      uint8_t playing)
{
    ProcessDataWithBuffers& engine = *mEngineRecord;
    engine.mTempo = mBlockTempo;
    engine.mPlaying = mBlockPlaying;
    if (mInfo.mVersion >= 3)
        engine.mSongPosition = mBlockSongPosition;

    // An engine block that started in an earlier host call expects the song position to have
    // moved on by the samples already filled; anything else is a jump the engine must hear of.
    engine.mHostValueA = 0;
    engine.mHostValueB = mBlockSongPosition;
    if (playing != 0 && mFill > 0 && firstStepOfCall)
    {
        const float predicted = static_cast<float>(mFill) * beatsPerSample + mBlockSongPosition;
        if (std::fabs(predicted - hostSongPosition) >= kSongPositionTolerance)
        {
            engine.mHostValueA = mFill;
            engine.mHostValueB = hostSongPosition;
        }
    }
}

void Rebufferizer::ReplayCarried()
{
    ProcessDataWithBuffers& engine = *mEngineRecord;
    ParameterValuePacket* list = engine.Parameters();
    for (uint32_t i = 0;
         i < mCarried.Count() && engine.mNumValuePackets < ProcessDataWithBuffers::kParameterCapacity; ++i)
    {
        const CarriedParameter& carried = mCarried[i];
        if (carried.mStamp <= mCarryHorizon || mCarried.IsInHostBlock(i))
            continue;
        ParameterValuePacket& packet = list[engine.mNumValuePackets++];
        packet.mIndex = carried.mId;
        packet.mReserved = static_cast<uint32_t>(std::max(carried.mOffset, 0));
        packet.mValue = carried.mValue;
    }
}

void Rebufferizer::MarkHostParameterIds(const ProcessDataWithBuffers& host)
{
    mCarried.StartHostBlock();
    const ParameterValuePacket* packets = host.mValuePackets;
    const uint32_t packetCount = packets != nullptr ? host.mNumValuePackets : 0;
    for (uint32_t i = 0; i < packetCount; ++i)
    {
        if (i > 0 && packets[i].mIndex == packets[i - 1].mIndex)
            continue;
        const uint32_t index = mCarried.Find(packets[i].mIndex);
        if (index != CarriedParameterList::kNotFound)
            mCarried.MarkInHostBlock(index);
    }
}

void Rebufferizer::TransferParameters(const ProcessDataWithBuffers& host, int32_t hostPosition, int32_t window,
                                      int32_t engineOffset, EngineBlockRunner& runner)
{
    ApplyParameterRuns(host, Target::EngineBlock, hostPosition, window, engineOffset, mCarried.Count(), &runner);
}

void Rebufferizer::CarryParameters(const ProcessDataWithBuffers& host, int32_t hostPosition, int32_t window,
                                   int32_t engineOffset)
{
    ApplyParameterRuns(host, Target::Carried, hostPosition, window, engineOffset, mCarried.Count(), nullptr);
}

void Rebufferizer::ApplyParameterRuns(const ProcessDataWithBuffers& host, Target target, int32_t hostPosition,
                                      int32_t window, int32_t engineOffset, uint32_t carriedSearchCount,
                                      EngineBlockRunner* runner)
{
    const ParameterValuePacket* packets = host.mValuePackets;
    const uint32_t packetCount = packets != nullptr ? host.mNumValuePackets : 0;
    const int32_t a = hostPosition;

    // The host groups its packets by id, each group in time order: one run per id.
    uint32_t end = 0;
    for (uint32_t begin = 0; begin < packetCount; begin = end)
    {
        const uint32_t id = packets[begin].mIndex;
        end = begin + 1;
        while (end < packetCount && packets[end].mIndex == id)
            ++end;

        const ParameterValuePacket& first = packets[begin];
        const ParameterValuePacket& last = packets[end - 1];
        const int32_t firstOffset = SignedOffset(first.mReserved);
        const int32_t lastOffset = SignedOffset(last.mReserved);

        // Several values at offset 0 of a block that starts here: the processor gets all of them.
        if (end - begin >= 2 && firstOffset == 0 && lastOffset == 0 && a < window)
        {
            for (uint32_t k = begin; k < end; ++k)
                StoreParameter(target, id, engineOffset, packets[k].mValue);
            continue;
        }

        int64_t index = -1;  // the run's last packet at or before a
        for (uint32_t k = begin; k < end; ++k)
            if (SignedOffset(packets[k].mReserved) <= a)
                index = k;

        // The point the value ramps from: the packet at or before a, else the carried value, else
        // (short host blocks) the value this engine block already got, else the processor's own.
        bool hasPrevious = true;
        int32_t previousOffset = 0;
        float previousValue = 0.0f;
        uint32_t carried = CarriedParameterList::kNotFound;
        if (index >= 0)
        {
            previousOffset = SignedOffset(packets[index].mReserved);
            previousValue = packets[index].mValue;
        }
        else if ((carried = mCarried.Find(id)) < carriedSearchCount)  // kNotFound is never below it
        {
            previousOffset = mCarried[carried].mOffset;
            previousValue = mCarried[carried].mValue;
        }
        else if (target == Target::EngineBlock)
        {
            const ProcessDataWithBuffers& engine = *mEngineRecord;
            int64_t engineEntry = -1;
            if (mShortHostBlock)
                for (uint32_t k = 0; k < engine.mNumValuePackets; ++k)
                    if (engine.mValuePackets[k].mIndex == id)
                        engineEntry = k;
            if (engineEntry >= 0)
            {
                previousOffset = SignedOffset(engine.mValuePackets[engineEntry].mReserved);
                previousValue = engine.mValuePackets[engineEntry].mValue;
            }
            else
            {
                previousValue = runner->CurrentValue(id);
                const uint32_t appended = mCarried.Append({id, 0, previousValue, mCarryClock});
                if (appended != CarriedParameterList::kNotFound)
                    mCarried.MarkInHostBlock(appended);
            }
        }
        else
        {
            hasPrevious = false;
        }

        if (a == lastOffset)
        {
            StoreParameter(target, id, engineOffset, last.mValue);
        }
        else if (hasPrevious && a == previousOffset)
        {
            StoreParameter(target, id, engineOffset, previousValue);
        }
        else if (a > lastOffset)
        {
            // The last value once, in the window that follows it; later windows keep it.
            if (a - window < lastOffset)
                StoreParameter(target, id, engineOffset, last.mValue);
        }
        else if (hasPrevious)
        {
            const ParameterValuePacket& next =
                index >= 0 && static_cast<uint32_t>(index) + 1 < end ? packets[index + 1] : first;
            const int32_t nextOffset = SignedOffset(next.mReserved);
            if (nextOffset == previousOffset)
            {
                StoreParameter(target, id, engineOffset, next.mValue);
                continue;
            }
            int32_t from = previousOffset;
            if (a <= from && mShortHostBlock)
                from -= engineOffset;
            const int32_t span = nextOffset - from;
            const float value = span == 0 ? next.mValue
                                          : previousValue + (next.mValue - previousValue) / static_cast<float>(span) *
                                                                static_cast<float>(a - from);
            StoreParameter(target, id, engineOffset, value);
        }
    }
}

void Rebufferizer::StoreParameter(Target target, uint32_t id, int32_t engineOffset, float value)
{
    if (target == Target::EngineBlock)
    {
        ProcessDataWithBuffers& engine = *mEngineRecord;
        if (engine.mNumValuePackets >= ProcessDataWithBuffers::kParameterCapacity)
            return;
        ParameterValuePacket& packet = engine.Parameters()[engine.mNumValuePackets++];
        packet.mIndex = id;
        packet.mReserved = static_cast<uint32_t>(engineOffset);
        packet.mValue = value;
        return;
    }
    // Each id has one entry: a later value replaces the kept one (its stamp stays).
    const uint32_t index = mCarried.Find(id);
    if (index != CarriedParameterList::kNotFound)
    {
        mCarried[index].mValue = value;
        mCarried[index].mOffset = engineOffset;
        return;
    }
    const uint32_t appended = mCarried.Append({id, engineOffset, value, mCarryClock - 1});
    if (appended != CarriedParameterList::kNotFound)
        mCarried.MarkInHostBlock(appended);
}

void Rebufferizer::CopyOutput(ProcessDataWithBuffers& source, ProcessDataWithBuffers& host, uint32_t hostPosition,
                              uint32_t count, bool consume)
{
    auto copyChannels = [&](float* const* hostChannels, float* const* sourceChannels, uint32_t channelCount) {
        if (hostChannels == nullptr || sourceChannels == nullptr)
            return;
        for (uint32_t channel = 0; channel < channelCount; ++channel)
            if (hostChannels[channel] != nullptr)
                std::memcpy(hostChannels[channel] + hostPosition, sourceChannels[channel] + mFill,
                            count * sizeof(float));
    };
    copyChannels(host.mOutputs, source.mOutputs, host.mNumOutputs);
    copyChannels(host.mFeedbackBuffers, source.mFeedbackBuffers, host.mNumFeedbackBuffers);

    CopyTimedPackets(source.mMidiOutputPackets, source.mNumMidiOutputPackets, source.WritableMidiOutput(),
                     host.WritableMidiOutput(), host.mNumMidiOutputPackets, ProcessDataWithBuffers::kMidiOutputCapacity,
                     hostPosition, count, consume);

    // Slot lists exist where both records have them (at most the 4 a record holds).
    const uint32_t slots = std::min({host.mNumMidiOutputSlots, source.mNumMidiOutputSlots,
                                     ProcessDataWithBuffers::kMaxMidiOutputSlots});
    for (uint32_t slot = 0; slot < slots; ++slot)
    {
        ProcessDataWithBuffers::MidiOutputSlotList from = source.GetMidiOutputSlot(slot);
        ProcessDataWithBuffers::MidiOutputSlotList to = host.GetMidiOutputSlot(slot);
        if (!from.mValid || !to.mValid)
            continue;
        NorvaneMIDIPacket* writableSource = from.mSlot->mPackets == from.mPackets ? from.mPackets : nullptr;
        CopyTimedPackets(from.mSlot->mPackets, from.mSlot->mPacketCount, writableSource, to.mPackets,
                         to.mSlot->mPacketCount, to.mCapacity, hostPosition, count, consume);
    }

    CopyTimedPackets<ParameterValuePacket>(source.OutputParameters(), source.mNumOutputParameterPackets,
                                           source.OutputParameters(), host.OutputParameters(),
                                           host.mNumOutputParameterPackets,
                                           ProcessDataWithBuffers::kOutputParameterCapacity, hostPosition, count,
                                           consume);
}

void Rebufferizer::MoveEngineOutputToHold()
{
    ProcessDataWithBuffers& engine = *mEngineRecord;
    ProcessDataWithBuffers& hold = *mHoldRecord;

    auto append = [](const NorvaneMIDIPacket* packets, uint32_t count, NorvaneMIDIPacket* target,
                     uint32_t& targetCount, uint32_t capacity) {
        if (packets == nullptr || target == nullptr)
            return;
        for (uint32_t i = 0; i < count && targetCount < capacity; ++i)
            target[targetCount++] = packets[i];
    };
    append(engine.mMidiOutputPackets, engine.mNumMidiOutputPackets, hold.WritableMidiOutput(),
           hold.mNumMidiOutputPackets, ProcessDataWithBuffers::kMidiOutputCapacity);
    for (uint32_t slot = 0; slot < hold.mNumMidiOutputSlots; ++slot)
    {
        const Processor::NorvaneMIDIOutputSlot* engineSlot =
            engine.mMidiOutputSlots != nullptr ? engine.mMidiOutputSlots[slot] : nullptr;
        ProcessDataWithBuffers::MidiOutputSlotList holdSlot = hold.GetMidiOutputSlot(slot);
        if (engineSlot == nullptr || !holdSlot.mValid)
            continue;
        append(engineSlot->mPackets, engineSlot->mPacketCount, holdSlot.mPackets, holdSlot.mSlot->mPacketCount,
               holdSlot.mCapacity);
    }

    std::copy_n(engine.OutputParameters(), engine.mNumOutputParameterPackets, hold.OutputParameters());
    hold.mNumOutputParameterPackets = engine.mNumOutputParameterPackets;
}

} // namespace Norvane::WrapperLib
