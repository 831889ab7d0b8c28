#include "engine/voices/ModuleUpsamplerContainer.h"

#include "engine/dsp/ModuleParam.h"

#include <algorithm>
#include <cstring>

namespace Norvane::dsp {

namespace {

/// The earliest enabled connection of index's chain of equivalents, or -1 when none is enabled.
template <typename ConnectionList>
int32_t EarliestEnabledEquivalent(const ConnectionList& list, std::size_t index) noexcept
{
    int32_t found = Connection::kNoEquivalent;
    for (int32_t e = list[index].mEquivalent; e != Connection::kNoEquivalent; e = list[static_cast<std::size_t>(e)].mEquivalent)
        if (list[static_cast<std::size_t>(e)].mEnabled)
            found = e;
    return found;
}

template <typename ConnectionList>
void LinkList(ConnectionList& list) noexcept
{
    for (std::size_t k = 1; k < list.size(); ++k)
    {
        for (std::size_t earlier = k; earlier-- > 0;)
        {
            if (list[k].IsEquivalentTo(list[earlier]))
            {
                list[k].mEquivalent = static_cast<int32_t>(earlier);
                break;
            }
        }
    }
}

/// Sorts the connections of a list that eligible(connection, up, length) accepts into groups of one
/// direction, length key and resampler design; groups of one are dropped. Marks the grouped
/// connections and gives each group's per-block tables their capacity.
template <typename Group, typename ConnectionList, typename Eligible>
void BuildGroups(ConnectionList& list, std::vector<Group>& groups, Eligible eligible)
{
    groups.clear();
    std::vector<uint64_t> lengths;
    for (std::size_t k = 0; k < list.size(); ++k)
    {
        auto& connection = list[k];
        connection.mInLaneGroup = false;
        bool up = true;
        uint64_t length = 0;
        if (!eligible(connection, up, length) || !connection.mResampler.RunsInLanes())
            continue;
        std::size_t g = 0;
        for (; g < groups.size(); ++g)
            if (groups[g].mUp == up && lengths[g] == length &&
                list[groups[g].mPositions.front()].mResampler.SharesLanesWith(connection.mResampler))
                break;
        if (g == groups.size())
        {
            groups.emplace_back();
            groups.back().mUp = up;
            lengths.push_back(length);
        }
        groups[g].mPositions.push_back(static_cast<uint32_t>(k));
    }
    std::erase_if(groups, [](const Group& group) { return group.mPositions.size() < 2; });
    for (Group& group : groups)
    {
        for (uint32_t position : group.mPositions)
            list[position].mInLaneGroup = true;
        group.mResamplers.reserve(group.mPositions.size());
        group.mIn.reserve(group.mPositions.size());
        group.mOut.reserve(group.mPositions.size());
    }
}

} // namespace

void ModuleUpsamplerContainerBase::LaneGroup::Clear() noexcept
{
    mResamplers.clear();
    mIn.clear();
    mOut.clear();
}

void ModuleUpsamplerContainerBase::LaneGroup::Add(Resampler& resampler, const float* in, float* out) noexcept
{
    // Within the capacity reserved at Prepare: one entry per position at most.
    mResamplers.push_back(&resampler);
    mIn.push_back(in);
    mOut.push_back(out);
}

void ModuleUpsamplerContainerBase::LaneGroup::Run(uint32_t n) noexcept
{
    const uint32_t count = static_cast<uint32_t>(mResamplers.size());
    if (mUp)
        Resampler::UpsampleLanes(mResamplers.data(), mIn.data(), mOut.data(), count, n);
    else
        Resampler::DownsampleLanes(mResamplers.data(), mIn.data(), mOut.data(), count, n);
}

uint32_t ModuleUpsamplerContainerBase::EffectiveFactor(uint32_t requested, bool adapt, float sampleRate) noexcept
{
    uint32_t factor = requested;
    if (adapt)
    {
        if (sampleRate >= 352800.0f)
            factor /= 8;
        else if (sampleRate >= 176400.0f)
            factor /= 4;
        else if (sampleRate >= 88200.0f)
            factor /= 2;
    }
    return std::max<uint32_t>(factor, 1);
}

uint32_t ModuleUpsamplerContainerBase::LayoutChannelBuffer(uint32_t n, BlockBufferArray& buffer,
                                                           std::vector<float*>& pointers)
{
    const uint32_t channels = static_cast<uint32_t>(pointers.size());
    const std::size_t stride = static_cast<std::size_t>(BlockSliceLength(static_cast<int>(n)));
    const std::size_t oldSize = buffer.size();
    buffer.clear();
    buffer.resize(channels * stride, 0.0f);
    if (buffer.size() < oldSize)
        buffer.shrink_to_fit();
    for (uint32_t c = 0; c < channels; ++c)
        pointers[c] = buffer.data() + c * stride;
    return channels;
}

void ModuleUpsamplerContainerBase::AddMember(uint32_t numInputs, uint32_t numOutputs)
{
    MemberInfo info;
    info.mChildInputs.assign(numInputs, nullptr);
    info.mChildOutputs.assign(numOutputs, nullptr);
    mMembers.push_back(std::move(info));
    mInternalConnections.emplace_back();
}

uint32_t ModuleUpsamplerContainerBase::AddInputConnection(uint32_t containerInput, uint32_t member, uint32_t memberInput)
{
    mInputConnections.emplace_back(containerInput, member, memberInput, &mDesigns);
    return static_cast<uint32_t>(mInputConnections.size() - 1);
}

uint32_t ModuleUpsamplerContainerBase::AddInternalConnection(uint32_t sourceMember, uint32_t sourceOutput,
                                                             uint32_t destinationMember, uint32_t destinationInput,
                                                             int32_t kind)
{
    std::vector<InternalConnection>& list = mInternalConnections.at(sourceMember);
    list.emplace_back(sourceMember, sourceOutput, destinationMember, destinationInput, kind, &mDesigns);
    mInternalIndex.emplace_back(sourceMember, static_cast<uint32_t>(list.size() - 1));
    return static_cast<uint32_t>(mInternalIndex.size() - 1);
}

uint32_t ModuleUpsamplerContainerBase::AddOutputConnection(uint32_t member, uint32_t memberOutput,
                                                           uint32_t containerOutput, int32_t kind)
{
    mOutputConnections.emplace_back(member, memberOutput, containerOutput, kind, &mDesigns);
    return static_cast<uint32_t>(mOutputConnections.size() - 1);
}

void ModuleUpsamplerContainerBase::SetMemberFactor(uint32_t member, uint32_t requestedFactor, bool adapt)
{
    MemberInfo& info = mMembers.at(member);
    info.mRequestedFactor = requestedFactor;
    info.mAdaptFactor = adapt;
}

void ModuleUpsamplerContainerBase::SetProcessHook(uint32_t member, ProcessHook hook)
{
    mMembers.at(member).mProcessHook = std::move(hook);
}

void ModuleUpsamplerContainerBase::EnableInputConnection(uint32_t index, bool enabled) noexcept
{
    if (index >= mInputConnections.size())
        return;
    InputConnection& connection = mInputConnections[index];
    if (enabled)
        connection.ResetState();
    connection.mEnabled = enabled;
    if (index < mInputRoutes.size())
        mInputRoutes[index].mEnabled = enabled;
}

void ModuleUpsamplerContainerBase::EnableOutputConnection(uint32_t index, bool enabled) noexcept
{
    if (index >= mOutputConnections.size())
        return;
    OutputConnection& connection = mOutputConnections[index];
    if (enabled)
        connection.ResetState();
    connection.mEnabled = enabled;
}

void ModuleUpsamplerContainerBase::EnableInternalConnection(uint32_t index, bool enabled) noexcept
{
    if (index >= mInternalIndex.size())
        return;
    const auto [member, position] = mInternalIndex[index];
    InternalConnection& connection = mInternalConnections[member][position];
    MemberInfo& destination = mMembers[connection.mDestinationMember];
    if (connection.mDestinationInput >= destination.mChildInputs.size())
        return;
    if (enabled)
        connection.ResetState();
    connection.mEnabled = enabled;
    destination.mChildInputs[connection.mDestinationInput] = enabled ? connection.Samples() : nullptr;
}

void ModuleUpsamplerContainerBase::AllocateMemberBuffers(uint32_t blockSize)
{
    for (MemberInfo& info : mMembers)
    {
        std::fill(info.mChildInputs.begin(), info.mChildInputs.end(), nullptr);
        LayoutChannelBuffer(info.mFactor * blockSize, info.mOutputBuffer, info.mChildOutputs);
    }
}

void ModuleUpsamplerContainerBase::PrepareConnections(uint32_t blockSize)
{
    const auto factorOf = [this](uint32_t member) { return member < mMembers.size() ? mMembers[member].mFactor : 1u; };
    for (InputConnection& connection : mInputConnections)
        connection.Prepare(factorOf(connection.mMember), blockSize);
    for (OutputConnection& connection : mOutputConnections)
        connection.Prepare(factorOf(connection.mMember), blockSize);
    for (std::vector<InternalConnection>& list : mInternalConnections)
    {
        for (InternalConnection& connection : list)
        {
            connection.Prepare(factorOf(connection.mSourceMember), factorOf(connection.mDestinationMember), blockSize);
            if (connection.mDestinationMember >= mMembers.size())
                continue;
            std::vector<float*>& inputs = mMembers[connection.mDestinationMember].mChildInputs;
            if (connection.mDestinationInput < inputs.size())
                inputs[connection.mDestinationInput] = connection.mEnabled ? connection.Samples() : nullptr;
        }
    }
    LinkEquivalentConnections();
    BuildLaneGroups();
    BuildInputRoutes();
}

void ModuleUpsamplerContainerBase::BuildInputRoutes()
{
    mInputRoutes.assign(mInputConnections.size(), InputRoute{});
    for (std::size_t k = 0; k < mInputConnections.size(); ++k)
    {
        InputConnection& connection = mInputConnections[k];
        InputRoute& route = mInputRoutes[k];
        route.mEnabled = connection.mEnabled;
        route.mSource = connection.mContainerInput;
        route.mCopyMarker = connection.mCopyMarker != 0;
        route.mBuffer = connection.Samples();
        if (connection.mMember >= mMembers.size())
            continue;
        std::vector<float*>& inputs = mMembers[connection.mMember].mChildInputs;
        if (connection.mMemberInput >= inputs.size())
            continue;
        route.mDestination = &inputs[connection.mMemberInput];
        if (connection.mFactor <= 1)
            route.mMode = InputRoute::kPass;
        else if (connection.mKind == Connection::kKindBlockValue && connection.mEquivalent == Connection::kNoEquivalent &&
                 connection.mDelay == 0 && route.mBuffer != nullptr)
            route.mMode = InputRoute::kBlockValue;
        else
            route.mMode = InputRoute::kGeneral;
    }
}

void ModuleUpsamplerContainerBase::BuildLaneGroups()
{
    // Internal audio connections convert by their resampler exactly when the ratio is above 1;
    // the block length follows from the two factors.
    mInternalLaneGroups.resize(mInternalConnections.size());
    for (std::size_t member = 0; member < mInternalConnections.size(); ++member)
    {
        BuildGroups(mInternalConnections[member], mInternalLaneGroups[member],
                    [](const InternalConnection& connection, bool& up, uint64_t& length) {
                        if (connection.mKind != Connection::kKindAudio)
                            return false;
                        const uint32_t source = connection.mSourceFactor;
                        const uint32_t destination = connection.mDestinationFactor;
                        up = source <= destination;
                        const uint32_t ratio = up ? destination / std::max<uint32_t>(source, 1) : source / destination;
                        length = (static_cast<uint64_t>(source) << 32) | destination;
                        return ratio > 1;
                    });
    }
    // Output connections: each group member must be the only writer of its container output, so
    // that converting it ahead of the others cannot change what ends up there.
    BuildGroups(mOutputConnections, mOutputLaneGroups,
                [this](const OutputConnection& connection, bool& up, uint64_t& length) {
                    up = false;
                    length = connection.mFactor;
                    if (connection.mKind != Connection::kKindAudio || connection.mFactor <= 1 ||
                        connection.mMember >= mMembers.size())
                        return false;
                    return std::count_if(mOutputConnections.begin(), mOutputConnections.end(),
                                         [&connection](const OutputConnection& other) {
                                             return other.mContainerOutput == connection.mContainerOutput;
                                         }) == 1;
                });
}

void ModuleUpsamplerContainerBase::LinkEquivalentConnections()
{
    LinkList(mInputConnections);
    LinkList(mOutputConnections);
    for (std::vector<InternalConnection>& list : mInternalConnections)
        LinkList(list);
}

void ModuleUpsamplerContainerBase::ResetConnections() noexcept
{
    for (InputConnection& connection : mInputConnections)
        connection.ResetState();
    for (OutputConnection& connection : mOutputConnections)
        connection.ResetState();
    for (std::vector<InternalConnection>& list : mInternalConnections)
    {
        for (InternalConnection& connection : list)
        {
            connection.ResetState();
            std::fill(connection.mBuffer.begin(), connection.mBuffer.end(), 0.0f);
        }
    }
}

ProcessContext ModuleUpsamplerContainerBase::MemberContext(const ProcessContext& context, uint32_t member,
                                                            uint32_t blockSize) noexcept
{
    MemberInfo& info = mMembers[member];
    ProcessContext memberContext = context;
    memberContext.mInputs = info.mChildInputs.data();
    memberContext.mNumInputs = static_cast<uint32_t>(info.mChildInputs.size());
    memberContext.mOutputs = info.mChildOutputs.data();
    memberContext.mNumOutputs = static_cast<uint32_t>(info.mChildOutputs.size());
    memberContext.mNumSamples = info.mFactor * blockSize;
    return memberContext;
}

void ModuleUpsamplerContainerBase::ProcessInputConnections(const ProcessContext& context, uint32_t blockSize,
                                                           bool changed) noexcept
{
    if (mInputRoutes.size() != mInputConnections.size())
    {
        // Connections added since the last Prepare: the long way for all.
        for (std::size_t k = 0; k < mInputConnections.size(); ++k)
            ProcessInputConnection(context, k, blockSize, changed);
        return;
    }
    float* const* inputs = context.mInputs;
    const uint32_t numInputs = inputs != nullptr ? context.mNumInputs : 0;
    for (std::size_t k = 0; k < mInputRoutes.size(); ++k)
    {
        const InputRoute& route = mInputRoutes[k];
        if (route.mMode == InputRoute::kSkip)
            continue;
        if (route.mMode == InputRoute::kGeneral)
        {
            ProcessInputConnection(context, k, blockSize, changed);
            continue;
        }
        float* in = route.mSource < numInputs ? inputs[route.mSource] : nullptr;
        if (in == nullptr || !route.mEnabled)
        {
            *route.mDestination = nullptr;
            continue;
        }
        if (route.mMode == InputRoute::kPass)
        {
            *route.mDestination = in;
            continue;
        }
        // One value per block (every input of the voices) and its connected marker.
        float* buffer = route.mBuffer;
        if (blockSize > 0)
            buffer[0] = in[0];
        if (route.mCopyMarker)
            buffer[-1] = in[-1] != 0.0f ? ModuleParam::kModulationMarker : 0.0f;
        *route.mDestination = buffer;
    }
}

void ModuleUpsamplerContainerBase::ProcessInputConnection(const ProcessContext& context, std::size_t k,
                                                          uint32_t blockSize, bool changed) noexcept
{
    InputConnection& connection = mInputConnections[k];
    if (connection.mMember >= mMembers.size())
        return;
    std::vector<float*>& inputs = mMembers[connection.mMember].mChildInputs;
    if (connection.mMemberInput >= inputs.size())
        return;
    float*& destination = inputs[connection.mMemberInput];

    const uint32_t source = connection.mContainerInput;
    float* in = (context.mInputs != nullptr && source < context.mNumInputs) ? context.mInputs[source] : nullptr;
    if (in == nullptr || !connection.mEnabled)
    {
        destination = nullptr;
        return;
    }
    if (connection.mFactor <= 1)
    {
        destination = in;
        return;
    }
    const int32_t reuse = EarliestEnabledEquivalent(mInputConnections, k);
    if (reuse != Connection::kNoEquivalent)
    {
        destination = mInputConnections[static_cast<std::size_t>(reuse)].Samples();
        return;
    }
    float* buffer = connection.Samples();
    if (connection.mKind == Connection::kKindBlockValue)
    {
        if (blockSize > 0)
            buffer[0] = in[0];
    }
    else
    {
        connection.ConvertUp(in, buffer, blockSize, connection.mFactor);
    }
    if (connection.mCopyMarker != 0)
        buffer[-1] = in[-1] != 0.0f ? ModuleParam::kModulationMarker : 0.0f;
    connection.ApplyDelay(buffer, connection.mFactor * blockSize, changed);
    destination = buffer;
}

void ModuleUpsamplerContainerBase::ProcessInternalConnections(uint32_t sourceMember, uint32_t blockSize,
                                                              bool changed) noexcept
{
    // The grouped connections convert first; each writes only its own buffer from a member output,
    // so the loop below (copies between equivalents, delays) sees what it saw before.
    ProcessInternalLaneGroups(sourceMember, blockSize);
    std::vector<InternalConnection>& list = mInternalConnections[sourceMember];
    const std::vector<float*>& outputs = mMembers[sourceMember].mChildOutputs;
    for (std::size_t k = 0; k < list.size(); ++k)
    {
        InternalConnection& connection = list[k];
        if (!connection.mEnabled || connection.mSourceOutput >= outputs.size())
            continue;
        float* buffer = connection.Samples();
        if (buffer == nullptr)
            continue;
        const uint32_t length = connection.mDestinationFactor * blockSize;
        const int32_t reuse = EarliestEnabledEquivalent(list, k);
        if (reuse != Connection::kNoEquivalent)
            std::memcpy(buffer, list[static_cast<std::size_t>(reuse)].Samples(), sizeof(float) * length);
        else if (!connection.mInLaneGroup)
            connection.Convert(outputs[connection.mSourceOutput], blockSize);
        connection.ApplyDelay(buffer, length, changed);
    }
}

void ModuleUpsamplerContainerBase::ProcessInternalLaneGroups(uint32_t sourceMember, uint32_t blockSize) noexcept
{
    if (sourceMember >= mInternalLaneGroups.size())
        return;
    std::vector<InternalConnection>& list = mInternalConnections[sourceMember];
    const std::vector<float*>& outputs = mMembers[sourceMember].mChildOutputs;
    for (LaneGroup& group : mInternalLaneGroups[sourceMember])
    {
        // The conditions under which the loop in ProcessInternalConnections converts.
        group.Clear();
        for (const uint32_t position : group.mPositions)
        {
            InternalConnection& connection = list[position];
            if (!connection.mEnabled || connection.mSourceOutput >= outputs.size())
                continue;
            float* buffer = connection.Samples();
            const float* source = outputs[connection.mSourceOutput];
            if (buffer == nullptr || source == nullptr ||
                EarliestEnabledEquivalent(list, position) != Connection::kNoEquivalent)
                continue;
            group.Add(connection.mResampler, source, buffer);
        }
        const InternalConnection& first = list[group.mPositions.front()];
        group.Run((group.mUp ? first.mSourceFactor : first.mDestinationFactor) * blockSize);
    }
}

void ModuleUpsamplerContainerBase::ProcessOutputConnections(const ProcessContext& context, uint32_t blockSize,
                                                            bool changed) noexcept
{
    const auto outputOf = [&context](uint32_t index) -> float* {
        return (context.mOutputs != nullptr && index < context.mNumOutputs) ? context.mOutputs[index] : nullptr;
    };
    // Grouped connections are the only writers of their outputs, so converting them first leaves
    // every output as the loop alone would.
    ProcessOutputLaneGroups(context, blockSize);
    for (std::size_t k = 0; k < mOutputConnections.size(); ++k)
    {
        OutputConnection& connection = mOutputConnections[k];
        float* out = outputOf(connection.mContainerOutput);
        if (out == nullptr || !connection.mEnabled || connection.mMember >= mMembers.size())
            continue;
        const std::vector<float*>& outputs = mMembers[connection.mMember].mChildOutputs;
        if (connection.mMemberOutput >= outputs.size())
            continue;
        if (connection.mCopyMarker != 0)
            out[-1] = ModuleParam::kModulationMarker;

        const int32_t reuse = EarliestEnabledEquivalent(mOutputConnections, k);
        const float* earlier =
            reuse != Connection::kNoEquivalent ? outputOf(mOutputConnections[static_cast<std::size_t>(reuse)].mContainerOutput) : nullptr;
        if (earlier != nullptr)
            std::memcpy(out, earlier, sizeof(float) * blockSize);
        else if (!connection.mInLaneGroup)
            connection.ConvertDown(outputs[connection.mMemberOutput], out, blockSize, connection.mFactor);
        connection.ApplyDelay(out, blockSize, changed);
    }
}

void ModuleUpsamplerContainerBase::ProcessOutputLaneGroups(const ProcessContext& context, uint32_t blockSize) noexcept
{
    const auto outputOf = [&context](uint32_t index) -> float* {
        return (context.mOutputs != nullptr && index < context.mNumOutputs) ? context.mOutputs[index] : nullptr;
    };
    for (LaneGroup& group : mOutputLaneGroups)
    {
        // The conditions under which the loop in ProcessOutputConnections converts.
        group.Clear();
        for (const uint32_t position : group.mPositions)
        {
            OutputConnection& connection = mOutputConnections[position];
            float* out = outputOf(connection.mContainerOutput);
            if (out == nullptr || !connection.mEnabled)
                continue;
            const std::vector<float*>& outputs = mMembers[connection.mMember].mChildOutputs;
            if (connection.mMemberOutput >= outputs.size())
                continue;
            const int32_t reuse = EarliestEnabledEquivalent(mOutputConnections, position);
            if (reuse != Connection::kNoEquivalent &&
                outputOf(mOutputConnections[static_cast<std::size_t>(reuse)].mContainerOutput) != nullptr)
                continue;
            group.Add(connection.mResampler, outputs[connection.mMemberOutput], out);
        }
        group.Run(blockSize);
    }
}

} // namespace Norvane::dsp
