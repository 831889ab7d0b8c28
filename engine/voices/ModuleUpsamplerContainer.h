// ModuleUpsamplerContainer<Children...>: a module container whose members run at their own
// oversampling factors, wired by rate-converting connections.
//
// Each member has a requested factor and an adapt flag; Prepare gives it the effective factor
// (the requested one, divided by 2 from 88.2 kHz, by 4 from 176.4 kHz and by 8 from 352.8 kHz when
// adapting, never below 1) and prepares it at factor x rate and factor x block. Every member
// writes into output buffers of its own, and reads its inputs through a pointer table that the
// connections fill:
//   input connections     container input  -> member input   (kind 1, connected marker copied)
//   internal connections  member output    -> member input   (kinds 1-4, converted after the
//                                                               source member ran)
//   output connections    member output    -> container output
// A connection at factor 1 on both sides passes its signal untouched. Connections that would
// produce the same signal are linked after Prepare, and only the earliest enabled one of a chain
// converts. Audio connections of one list (the internal connections of one source member, or the
// output connections) that share an eight-section IIR design and block length are converted
// together, one connection per SIMD lane (Resampler::UpsampleLanes); each gets the same samples
// as when converted alone. A member may get a process hook that replaces its standard run (the product renders
// only the active voices that way). What each input connection does per block (its kind, factor,
// equivalent and delay) is read at Prepare; only the Enable operations change it afterwards.
//
// Usage: construct (children in place), set factors, add connections and hooks, then Prepare.
// Threading and real time: construction, the Add/Set operations and Prepare allocate; Process,
// ResetModule and the Enable operations run on the audio thread without allocating.
#pragma once

#include "engine/dsp/ModuleContainer.h"
#include "engine/voices/UpsamplerConnection.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::dsp {

/// The rate machinery of ModuleUpsamplerContainer, independent of the member types.
class ModuleUpsamplerContainerBase
{
public:
    /// Replaces the standard run of a member: (member, member context) -> Process result.
    using ProcessHook = std::function<bool(Module&, ProcessContext&)>;

    struct MemberInfo
    {
        uint32_t mRequestedFactor = 1;
        bool mAdaptFactor = false;
        uint32_t mFactor = 1;                ///< effective factor since the last Prepare
        std::vector<float*> mChildInputs;   ///< where each member input reads (null: not connected)
        std::vector<float*> mChildOutputs;  ///< one channel each in mOutputBuffer
        BlockBufferArray mOutputBuffer;
        ProcessHook mProcessHook;
    };

    /// The effective factor of a member at a sample rate.
    static uint32_t EffectiveFactor(uint32_t requested, bool adapt, float sampleRate) noexcept;
    /// Sizes buffer for one channel per pointer, each n samples rounded up to a multiple of 4, all 0,
    /// and points the pointers at the channels. Returns the channel count.
    static uint32_t LayoutChannelBuffer(uint32_t n, BlockBufferArray& buffer, std::vector<float*>& pointers);

    /// Construction: appends a connection; the result is its index (internal: index in the list of
    /// all internal connections in the order added).
    uint32_t AddInputConnection(uint32_t containerInput, uint32_t member, uint32_t memberInput);
    uint32_t AddInternalConnection(uint32_t sourceMember, uint32_t sourceOutput, uint32_t destinationMember,
                                   uint32_t destinationInput, int32_t kind);
    uint32_t AddOutputConnection(uint32_t member, uint32_t memberOutput, uint32_t containerOutput, int32_t kind);

    void SetMemberFactor(uint32_t member, uint32_t requestedFactor, bool adapt);
    void SetProcessHook(uint32_t member, ProcessHook hook);

    /// Switching a connection on resets its conversion state; a disabled connection delivers nothing.
    void EnableInputConnection(uint32_t index, bool enabled) noexcept;
    void EnableOutputConnection(uint32_t index, bool enabled) noexcept;
    void EnableInternalConnection(uint32_t index, bool enabled) noexcept;

    const MemberInfo& GetMember(uint32_t member) const noexcept { return mMembers[member]; }
    uint32_t GetNumMembers() const noexcept { return static_cast<uint32_t>(mMembers.size()); }
    const std::vector<InputConnection>& GetInputConnections() const noexcept { return mInputConnections; }
    const std::vector<OutputConnection>& GetOutputConnections() const noexcept { return mOutputConnections; }
    const std::vector<InternalConnection>& GetInternalConnections(uint32_t sourceMember) const noexcept
    {
        return mInternalConnections[sourceMember];
    }
    /// (source member, position in its list) of every internal connection, in the order added.
    const std::vector<std::pair<uint32_t, uint32_t>>& GetInternalIndex() const noexcept { return mInternalIndex; }

protected:
    ModuleUpsamplerContainerBase() = default;
    ~ModuleUpsamplerContainerBase() = default;
    ModuleUpsamplerContainerBase(const ModuleUpsamplerContainerBase&) = delete;
    ModuleUpsamplerContainerBase& operator=(const ModuleUpsamplerContainerBase&) = delete;

    /// One entry per member with its channel counts (called by the container's constructor).
    void AddMember(uint32_t numInputs, uint32_t numOutputs);
    /// Clears the input pointers and sizes the output buffers for factor x blockSize samples.
    void AllocateMemberBuffers(uint32_t blockSize);
    /// Sizes every connection for the factors in force, builds resamplers, points internal
    /// connections' destinations at their buffers and links identical connections.
    void PrepareConnections(uint32_t blockSize);
    void LinkEquivalentConnections();
    /// Gathers the audio connections that can be converted in lanes into groups.
    void BuildLaneGroups();
    void ResetConnections() noexcept;

    void ProcessInputConnections(const ProcessContext& context, uint32_t blockSize, bool changed) noexcept;
    /// One input connection the long way (every case the compact routes do not take).
    void ProcessInputConnection(const ProcessContext& context, std::size_t index, uint32_t blockSize,
                                bool changed) noexcept;
    /// Builds mInputRoutes from the prepared input connections.
    void BuildInputRoutes();
    void ProcessInternalConnections(uint32_t sourceMember, uint32_t blockSize, bool changed) noexcept;
    void ProcessOutputConnections(const ProcessContext& context, uint32_t blockSize, bool changed) noexcept;
    /// The member's context for one block: its pointer tables and factor x block samples.
    ProcessContext MemberContext(const ProcessContext& context, uint32_t member, uint32_t blockSize) noexcept;

    /// Audio connections of one list with one resampler design, direction and block length,
    /// converted together. The per-block tables have their capacity from Prepare.
    struct LaneGroup
    {
        bool mUp = true;
        std::vector<uint32_t> mPositions;  ///< the connections' positions in their list
        std::vector<Resampler*> mResamplers;
        std::vector<const float*> mIn;
        std::vector<float*> mOut;

        void Clear() noexcept;
        void Add(Resampler& resampler, const float* in, float* out) noexcept;
        void Run(uint32_t n) noexcept;
    };

    void ProcessInternalLaneGroups(uint32_t sourceMember, uint32_t blockSize) noexcept;
    void ProcessOutputLaneGroups(const ProcessContext& context, uint32_t blockSize) noexcept;

    std::vector<MemberInfo> mMembers;
    std::vector<InputConnection> mInputConnections;
    std::vector<std::vector<InternalConnection>> mInternalConnections;  ///< one list per source member
    std::vector<std::pair<uint32_t, uint32_t>> mInternalIndex;
    std::vector<OutputConnection> mOutputConnections;
    /// What ProcessInputConnections does with one input connection, decided at Prepare: the
    /// connection's fields it needs, packed small so that the walk over all of them stays in a few
    /// cache lines and a skipped connection touches nothing of its own.
    struct InputRoute
    {
        static constexpr uint8_t kSkip = 0;        ///< member or member input out of range
        static constexpr uint8_t kPass = 1;        ///< factor 1: the member reads the container input
        static constexpr uint8_t kBlockValue = 2;  ///< one value per block, no equivalent, no delay
        static constexpr uint8_t kGeneral = 3;     ///< ProcessInputConnection
        float** mDestination = nullptr;
        float* mBuffer = nullptr;
        uint32_t mSource = 0;
        uint8_t mMode = kSkip;
        bool mEnabled = false;  ///< mirrors the connection's mEnabled (EnableInputConnection)
        bool mCopyMarker = false;
    };

    std::vector<InputRoute> mInputRoutes;  ///< one per input connection, in order
    std::vector<std::vector<LaneGroup>> mInternalLaneGroups;  ///< one list per source member
    std::vector<LaneGroup> mOutputLaneGroups;
    ResamplerDesignStore mDesigns;
    uint32_t mPreparedBlockSize = 0;
};

template <typename... Children>
class ModuleUpsamplerContainer : public ModuleContainer<Children...>, public ModuleUpsamplerContainerBase
{
    using Container = ModuleContainer<Children...>;

public:
    using Container::kNumChildren;
    /// The members' parameters; the container has none of its own.
    static constexpr uint32_t kNumParams = Container::kNumChildParams;

    /// Each child constructed from its name alone.
    ModuleUpsamplerContainer(std::string name, uint32_t numInputs, uint32_t numOutputs,
                             const typename Container::ChildNames& childNames)
        : Container(std::move(name), numInputs, numOutputs, childNames)
    {
        SetUpMembers();
    }

    /// Each child constructed in place from its own argument tuple.
    template <typename... ChildArgTuples>
    ModuleUpsamplerContainer(std::string name, uint32_t numInputs, uint32_t numOutputs,
                             std::piecewise_construct_t piecewise, ChildArgTuples&&... childArgs)
        : Container(std::move(name), numInputs, numOutputs, {}, piecewise, std::forward<ChildArgTuples>(childArgs)...)
    {
        SetUpMembers();
    }

    void Prepare(float sampleRate, int blockSize) override
    {
        const uint32_t block = blockSize > 0 ? static_cast<uint32_t>(blockSize) : 0;
        mPreparedBlockSize = block;
        mDesigns = ResamplerDesignStore::FromEngineTables();
        PrepareMembers(sampleRate, block, std::index_sequence_for<Children...>{});
        AllocateMemberBuffers(block);
        PrepareConnections(block);
        this->Init(sampleRate, blockSize);
        this->Reset(true);
        this->mFirstBlock = true;
        this->MarkAllOwnChanged();
    }

    void ResetModule(bool full) override
    {
        ResetConnections();
        Container::ResetModule(full);
    }

    void Init(float, int) override {}
    void Reset(bool) override {}
    bool UpdateParameters(ProcessContext&) override { return true; }

    /// A block longer than the prepared one is refused (false), since the member buffers are sized
    /// for the prepared block.
    bool Process(ProcessContext& context) override
    {
        const uint32_t block = context.mNumSamples;
        if (block > mPreparedBlockSize)
            return false;
        const bool changed = this->mAnyParamChanged;
        ProcessInputConnections(context, block, changed);
        RunMembers(context, block, changed, std::index_sequence_for<Children...>{});
        ProcessOutputConnections(context, block, changed);
        return true;
    }

private:
    void SetUpMembers()
    {
        this->ForEachChild([this](auto& child) { AddMember(child.GetNumInputs(), child.GetNumOutputs()); });
    }

    template <std::size_t... Is>
    void PrepareMembers(float sampleRate, uint32_t block, std::index_sequence<Is...>)
    {
        (PrepareMember(this->template GetChild<Is>(), static_cast<uint32_t>(Is), sampleRate, block), ...);
    }

    void PrepareMember(Module& child, uint32_t member, float sampleRate, uint32_t block)
    {
        MemberInfo& info = mMembers[member];
        info.mFactor = EffectiveFactor(info.mRequestedFactor, info.mAdaptFactor, sampleRate);
        child.Prepare(static_cast<float>(info.mFactor) * sampleRate, static_cast<int>(info.mFactor * block));
    }

    template <std::size_t... Is>
    void RunMembers(const ProcessContext& context, uint32_t block, bool changed, std::index_sequence<Is...>)
    {
        (RunMember(this->template GetChild<Is>(), static_cast<uint32_t>(Is), context, block, changed), ...);
    }

    void RunMember(Module& child, uint32_t member, const ProcessContext& context, uint32_t block, bool changed)
    {
        ProcessContext memberContext = MemberContext(context, member, block);
        if (mMembers[member].mProcessHook)
            mMembers[member].mProcessHook(child, memberContext);
        else
            RunModule(child, memberContext);
        ProcessInternalConnections(member, block, changed);
    }
};

} // namespace Norvane::dsp
