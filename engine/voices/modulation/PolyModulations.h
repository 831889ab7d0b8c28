// PolyModulations<S, D, V, Options, Policy>: the polyphonic modulation matrix: S sources routed to D
// destinations for each of V voices and for the instrument as a whole, at control rate (one value
// per buffer and block).
//
// Buffers. Every source has a global buffer and one per voice; every destination has a global
// buffer and one per voice. A destination buffer is one marker float followed by the values; the
// marker is ModuleParam::kModulationMarker (1.23456) while at least one live route reaches the
// destination, else 0, and is written for all voices whether they play or not. Readers take the
// pointers from GetVoiceDestinationBuffer / GetDestinationBuffer after Init and read the first value
// every block; writers write the first value of a source buffer and set the source's changed bit
// (SetVoiceSourceValue / SetGlobalSourceValue do both).
//
// Sources in the global-source set are read from their global buffer by every voice. Destinations
// in the global-destination set are evaluated once for the instrument, from the global route
// sources: the reference voice's buffer for a per-voice source (when a reference voice is set),
// except the policy's always-mono sources, which have a channel value of their own in their global
// buffer. The reference voice (the latest note) also gives the reference values of the per-voice
// destinations, for display.
//
// Only destinations that can have changed are evaluated each block: those whose route parameters
// changed, those reached by a live route from a changed source (the continuous sources change every
// block), and everything after a change of the block length. Per-voice work is done only for the
// active voices; a voice switched off reads 0 in all of its per-voice buffers.
//
// Options is reserved (0). Policy provides `static constexpr SourceSet kAlwaysMonoSources`.
//
// Threading and real time: the processing thread only. Construction and Init allocate (Init only on
// its first call); every other operation is allocation-free, lock-free and never throws. The object
// is not copyable (readers hold pointers into its buffers).
#pragma once

#include "engine/dsp/AllocateBlockBuffers.h"
#include "engine/dsp/ModuleParam.h"
#include "engine/voices/modulation/ModulationsBase.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Norvane::dsp {

/// A buffer handed to a reader or writer: the number of values and the first value.
struct ModulationBuffer
{
    uint32_t mLength = 0;
    float* mValues = nullptr;
};

template <uint32_t S, uint32_t D, uint32_t V, uint32_t Options, typename Policy>
class PolyModulations : public ModulationsBase<S, D, Policy>
{
    using Base = ModulationsBase<S, D, Policy>;

public:
    using DestinationSet = typename Base::DestinationSet;
    static constexpr uint32_t kNumVoices = V;
    static_assert(V <= 32, "voices are held in a 32-bit mask");

    PolyModulations(const SourceSet& initialSources, const Norvane::MappingTools::PotardMappingHolder& amountRange,
                    std::string name, SourceSet globalSources, const DestinationSet& globalDestinations)
        : Base(initialSources, amountRange, std::move(name)),
          mGlobalSources(globalSources),
          mGlobalDestinations(globalDestinations)
    {
        mReferenceValues.fill(0.0f);
        mGlobalRouteSources.fill(nullptr);
        mGlobalSourceBuffers.fill(nullptr);
        for (auto& row : mVoiceSourceRows)
            row.fill(nullptr);
    }

    PolyModulations(const PolyModulations&) = delete;
    PolyModulations& operator=(const PolyModulations&) = delete;

    /// The matrix always runs with one value per buffer: the buffers are made on the first call.
    /// Every call then rewrites all markers and recomputes every destination.
    void Init(float, int) override
    {
        if (mBufferLength != 1)
        {
            ResizeBuffers(mBufferLength, 1);
            mBufferLength = 1;
            FillPointerTables();
        }
        const DestinationSet all = DestinationSet::All();
        UpdateModulatedMarkers(all);
        ForEachActiveVoice([&](uint32_t v) { ComputeVoiceDestinations(v, all, mBufferLength); });
        ComputeGlobalDestinations(mGlobalDestinations, mBufferLength);
        UpdateDestinations(all);
    }

    /// Makes destination d evaluated once for all voices (true) or per voice (false); a change marks
    /// it dirty so that the next run recomputes it. The modulator slots switch their destinations
    /// when their polyphony changes. Audio thread; allocation-free.
    void SetDestinationGlobal(uint32_t destination, bool global) noexcept
    {
        if (mGlobalDestinations.Contains(destination) == global)
            return;
        mGlobalDestinations.Assign(destination, global);
        this->mDirtyDestinations.Add(destination);
    }

    bool IsDestinationModulated(uint32_t destination) override
    {
        return GlobalDestination(destination)[-1] == ModuleParam::kModulationMarker;
    }

    void ComputeDestinations(const DestinationSet& destinations, uint32_t) override
    {
        if (destinations.IsEmpty() || mBufferLength == 0)
            return;
        const DestinationSet perVoice = destinations.Without(mGlobalDestinations);
        if (!perVoice.IsEmpty())
            ForEachActiveVoice([&](uint32_t v) { ComputeVoiceDestinations(v, perVoice, mBufferLength); });
        ComputeGlobalDestinations(destinations & mGlobalDestinations, mBufferLength);
        UpdateDestinations(destinations);
    }

    void UpdateModulatedMarkers(const DestinationSet& destinations) override
    {
        if (mBufferLength == 0)
            return;
        const DestinationSet live = this->ActiveDestinations();
        destinations.ForEach([&](uint32_t d) {
            const float marker = live.Contains(d) ? ModuleParam::kModulationMarker : 0.0f;
            GlobalDestination(d)[-1] = marker;
            for (uint32_t v = 0; v < V; ++v)
                VoiceDestination(v, d)[-1] = marker;
        });
    }

    // Buffers ------------------------------------------------------------------------------------
    ModulationBuffer GetVoiceSourceBuffer(uint32_t voice, uint32_t source) noexcept
    {
        return {mBufferLength, VoiceSource(voice, source)};
    }
    ModulationBuffer GetSourceBuffer(uint32_t source) noexcept { return {mBufferLength, GlobalSource(source)}; }
    /// The values of voice v's buffer of destination d; the marker is the float before them.
    ModulationBuffer GetVoiceDestinationBuffer(uint32_t voice, uint32_t destination) noexcept
    {
        return {mBufferLength, VoiceDestination(voice, destination)};
    }
    ModulationBuffer GetDestinationBuffer(uint32_t destination) noexcept
    {
        return {mBufferLength, GlobalDestination(destination)};
    }

    /// Writes the first value of voice v's buffer of source s and marks s changed.
    void SetVoiceSourceValue(uint32_t voice, uint32_t source, float value) noexcept
    {
        *VoiceSource(voice, source) = value;
        this->MarkSourceChanged(source);
    }
    /// Writes the first value of the global buffer of source s and marks s changed.
    void SetGlobalSourceValue(uint32_t source, float value) noexcept
    {
        *GlobalSource(source) = value;
        this->MarkSourceChanged(source);
    }

    /// Re-lays every buffer out for n values, releasing the storage when n is 0. Not real-time.
    void ResizeBuffers(uint32_t, uint32_t n)
    {
        Resize(mGlobalSourceValues, static_cast<std::size_t>(S) * n);
        Resize(mVoiceSourceValues, static_cast<std::size_t>(V) * S * n);
        Resize(mGlobalDestinationValues, static_cast<std::size_t>(D) * (n + 1));
        Resize(mVoiceDestinationValues, static_cast<std::size_t>(V) * D * (n + 1));
        mBufferLength = n;
    }

    // Evaluation ---------------------------------------------------------------------------------
    /// For every destination of the set, ascending: the first value of its buffer (buffer d starts
    /// at d × (length + 1), its first value one float later) = EvaluateDestination.
    void EvaluateDestinations(const float* const* sources, float* destinationBuffers, const DestinationSet& set,
                              uint32_t length) const noexcept
    {
        // A destination no live route reaches sums to 0 without looking at its routes.
        const DestinationSet live = this->ActiveDestinations();
        set.ForEach([&](uint32_t d) {
            destinationBuffers[d * (length + 1) + 1] = live.Contains(d) ? this->EvaluateDestination(d, sources) : 0.0f;
        });
    }

    void ComputeVoiceDestinations(uint32_t voice, const DestinationSet& set, uint32_t length) noexcept
    {
        EvaluateDestinations(mVoiceSourceRows[voice].data(),
                             mVoiceDestinationValues.data() + static_cast<std::size_t>(voice) * D * (length + 1), set,
                             length);
    }

    void ComputeGlobalDestinations(const DestinationSet& set, uint32_t length) noexcept
    {
        EvaluateDestinations(mGlobalRouteSources.data(), mGlobalDestinationValues.data(), set, length);
    }

    /// The value pointer global destinations read for source s: the reference voice's buffer for a
    /// per-voice source that is not always mono, else the global buffer.
    const float* GetGlobalRouteSource(uint32_t source) noexcept
    {
        const bool perVoice = ((mGlobalSources >> source) & 1u) == 0;
        const bool alwaysMono = ((Policy::kAlwaysMonoSources >> source) & 1u) != 0;
        if (perVoice && !alwaysMono && mReferenceVoice >= 0)
            return VoiceSource(static_cast<uint32_t>(mReferenceVoice), source);
        return GlobalSource(source);
    }

    /// Reference values of the destinations in the set.
    void UpdateDestinations(const DestinationSet& set) noexcept
    {
        if (mBufferLength == 0)
            return;
        set.ForEach([&](uint32_t d) {
            const bool global = mGlobalDestinations.Contains(d);
            if (mReferenceVoice >= 0)
                mReferenceValues[d] = global ? *GlobalDestination(d)
                                             : *VoiceDestination(static_cast<uint32_t>(mReferenceVoice), d);
            else
                mReferenceValues[d] = global ? *GlobalDestination(d)
                                             : this->EvaluateDestination(d, mGlobalRouteSources.data());
        });
    }

    // Voices and sources ---------------------------------------------------------------------------
    /// Switching on computes every destination of the voice; switching off zeroes the values of the
    /// voice's per-voice source and destination buffers (the markers stay).
    void SetVoiceActive(uint32_t voice, bool on) noexcept
    {
        const uint32_t bit = 1u << voice;
        if (((mActiveVoices & bit) != 0) == on)
            return;
        const DestinationSet all = DestinationSet::All();
        if (on)
        {
            mActiveVoices |= bit;
            ComputeVoiceDestinations(voice, all, mBufferLength);
            if (mReferenceVoice == static_cast<int32_t>(voice))
                UpdateDestinations(all);
            return;
        }
        mActiveVoices &= ~bit;
        if (mBufferLength == 0)
            return;
        for (uint32_t s = 0; s < S; ++s)
            if (((mGlobalSources >> s) & 1u) == 0)
                std::fill_n(VoiceSource(voice, s), mBufferLength, 0.0f);
        all.Without(mGlobalDestinations).ForEach([&](uint32_t d) {
            std::fill_n(VoiceDestination(voice, d), mBufferLength, 0.0f);
        });
    }

    /// Makes v (or none, -1) the voice that stands for the instrument.
    void SetReferenceVoice(int32_t voice) noexcept
    {
        if (voice == mReferenceVoice)
            return;
        mReferenceVoice = voice;
        if (mBufferLength == 0)
            return;
        for (uint32_t s = 0; s < S; ++s)
            mGlobalRouteSources[s] = GetGlobalRouteSource(s);
        ComputeGlobalDestinations(mGlobalDestinations, mBufferLength);
        UpdateDestinations(DestinationSet::All());
    }

    /// Makes source s global (one value for every voice) or per voice.
    void SetSourceGlobal(uint32_t source, bool global) noexcept
    {
        const uint32_t bit = 1u << source;
        if (((mGlobalSources & bit) != 0) == global)
            return;
        mGlobalSources = global ? (mGlobalSources | bit) : (mGlobalSources & ~bit);
        if (mBufferLength != 0)
        {
            for (uint32_t v = 0; v < V; ++v)
                mVoiceSourceRows[v][source] = global ? GlobalSource(source) : VoiceSource(v, source);
            mGlobalRouteSources[source] = GetGlobalRouteSource(source);
            std::fill_n(GlobalSource(source), mBufferLength, 0.0f);
        }
        this->MarkSourceChanged(source);
    }

    /// Evaluates what the given sources reach, for the sources among them that changed since the
    /// last evaluation, and takes them out of the changed set.
    void UpdateSources(SourceSet sources, uint32_t blockLength) noexcept
    {
        const SourceSet changed = this->mChangedSources & sources;
        DestinationSet reached;
        for (uint32_t s = 0; s < S; ++s)
            if ((changed >> s) & 1u)
                reached |= this->mActiveRoutes[s];
        this->mChangedSources &= ~sources;
        ComputeDestinations(reached, blockLength);
    }

    uint32_t GetActiveVoices() const noexcept { return mActiveVoices; }
    int32_t GetReferenceVoice() const noexcept { return mReferenceVoice; }
    SourceSet GetGlobalSources() const noexcept { return mGlobalSources; }
    const DestinationSet& GetGlobalDestinations() const noexcept { return mGlobalDestinations; }
    uint32_t GetBufferLength() const noexcept { return mBufferLength; }
    float GetReferenceValue(uint32_t destination) const noexcept { return mReferenceValues[destination]; }

protected:
    template <typename Function>
    void ForEachActiveVoice(Function&& function)
    {
        uint32_t voices = mActiveVoices;
        while (voices != 0)
        {
            const auto v = static_cast<uint32_t>(std::countr_zero(voices));
            function(v);
            voices &= voices - 1;
        }
    }

    float* GlobalSource(uint32_t s) noexcept { return mGlobalSourceValues.data() + static_cast<std::size_t>(s) * mBufferLength; }
    float* VoiceSource(uint32_t v, uint32_t s) noexcept
    {
        return mVoiceSourceValues.data() + (static_cast<std::size_t>(v) * S + s) * mBufferLength;
    }
    float* GlobalDestination(uint32_t d) noexcept
    {
        return mGlobalDestinationValues.data() + static_cast<std::size_t>(d) * (mBufferLength + 1) + 1;
    }
    float* VoiceDestination(uint32_t v, uint32_t d) noexcept
    {
        return mVoiceDestinationValues.data() + (static_cast<std::size_t>(v) * D + d) * (mBufferLength + 1) + 1;
    }

    void FillPointerTables() noexcept
    {
        for (uint32_t s = 0; s < S; ++s)
        {
            mGlobalSourceBuffers[s] = GlobalSource(s);
            mGlobalRouteSources[s] = GetGlobalRouteSource(s);
            for (uint32_t v = 0; v < V; ++v)
                mVoiceSourceRows[v][s] = ((mGlobalSources >> s) & 1u) ? GlobalSource(s) : VoiceSource(v, s);
        }
    }

    static void Resize(BlockBufferArray& buffer, std::size_t size)
    {
        if (size == 0)
        {
            BlockBufferArray().swap(buffer);
            return;
        }
        buffer.assign(size, 0.0f);
    }

    uint32_t mBufferLength = 0;
    SourceSet mGlobalSources = 0;         ///< sources every voice reads from their global buffer
    DestinationSet mGlobalDestinations;   ///< destinations evaluated once for the instrument
    uint32_t mActiveVoices = 0;
    int32_t mReferenceVoice = -1;         ///< -1: none
    BlockBufferArray mGlobalSourceValues;      ///< [S][n]
    BlockBufferArray mVoiceSourceValues;       ///< [V][S][n]
    BlockBufferArray mGlobalDestinationValues; ///< [D][marker + n]
    BlockBufferArray mVoiceDestinationValues;  ///< [V][D][marker + n]
    std::array<float, D> mReferenceValues;
    std::array<const float*, S> mGlobalRouteSources;
    std::array<float*, S> mGlobalSourceBuffers;
    std::array<std::array<const float*, S>, V> mVoiceSourceRows;
};

} // namespace Norvane::dsp
