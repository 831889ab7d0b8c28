// ModulatorSlotsManager<N, V, Matrix>: the container of the three modulator slots, between the
// modulation matrix and the slots.
//
// The manager has no parameters of its own (its name is empty, so the slots' parameters read
// "Modulator1_..."). It gives slot k matrix source sourceBase + k and destinations
// destinationBase + 19k to destinationBase + 19k + 18, links the slots to one another (their event
// pipes and listener lists, ModulatorSlotLinks) and, at Init, wires each slot's 174 inputs to the
// matrix's destination buffers and its 9 outputs to the buffers of its source. The matrix must be
// connected (SetModulationMatrix) and initialised before the manager's Init; without a matrix the
// slots run on unconnected inputs and write nothing.
//
// Per block (Process) the voices to process are the sounding voices plus voice 0, ascending; the
// slots then run in order 0, 1, 2, each with its own inputs and outputs (not the parent's).
//
// Threading and real time: construction allocates and may throw, Init allocates (the slots' work
// buffers); Process, the note and event operations and SetFunctionData run on the engine's
// processing thread without allocating, locking or throwing.
#pragma once

#include "engine/voices/modslots/ModulatorSlot.h"
#include "engine/voices/modulation/ModulationsManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Norvane::engine {

template <uint32_t N, uint32_t V, typename Matrix>
class ModulatorSlotsManager
    : public dsp::ModuleContainer<ModulatorSlot<N, V, Matrix>, ModulatorSlot<N, V, Matrix>, ModulatorSlot<N, V, Matrix>>,
      public ModulatorSlotLinks<N, V, Matrix>
{
    static_assert(N == 3, "three slots");

public:
    using Slot = ModulatorSlot<N, V, Matrix>;
    using Base = dsp::ModuleContainer<Slot, Slot, Slot>;
    using Links = ModulatorSlotLinks<N, V, Matrix>;
    using SlotNames = std::array<std::string, N>;
    static constexpr uint32_t kNumParams = Base::kNumChildParams;
    static constexpr uint32_t kNumInputs = N * Slot::kNumSlotInputs;
    static constexpr uint32_t kNumOutputs = N * Slot::kNumSlotOutputs;

    /// soundingVoices: the voice manager's list of sounding voices (may be null: voice 0 only).
    ModulatorSlotsManager(ModulatorSlotListener* listener, VoiceModulatorListener* voiceModulatorListener,
                          uint32_t sourceBase, uint32_t destinationBase, const std::vector<uint32_t>* soundingVoices,
                          const SlotNames& names = {"Modulator1", "Modulator2", "Modulator3"})
        : Base(std::string(), kNumInputs, kNumOutputs, {}, std::piecewise_construct, std::make_tuple(names[0]),
               std::make_tuple(names[1]), std::make_tuple(names[2])),
          mSourceBase(sourceBase),
          mDestinationBase(destinationBase),
          mSoundingVoices(soundingVoices)
    {
        mSilence.fill(0.0f);
        for (auto& inputs : mInputTable)
            inputs.fill(mSilence.data() + 4);
        for (auto& outputs : mOutputTable)
            outputs.fill(nullptr);
        for (uint32_t k = 0; k < N; ++k)
        {
            Slot& slot = GetSlot(k);
            slot.Attach(k, sourceBase + k, destinationBase + Slot::kDestinationsPerSlot * k, this, listener,
                        voiceModulatorListener);
            // Slot 0 keeps its clock seed; the others start from their index.
            if (k > 0)
                slot.GetVoiceModulator().SetRandomSeed(k);
            this->RegisterEventPipe(k, &slot);
        }
    }

    ModulatorSlotsManager(const ModulatorSlotsManager&) = delete;
    ModulatorSlotsManager& operator=(const ModulatorSlotsManager&) = delete;

    /// Connects the matrix (before Init). Set-up.
    void SetModulationMatrix(Matrix* matrix) noexcept
    {
        mMatrix = matrix;
        for (uint32_t k = 0; k < N; ++k)
            GetSlot(k).SetMatrix(matrix);
    }

    /// Wires every slot to the matrix's buffers; the voice modulator's destination of each slot
    /// is made global.
    void Init(float, int) override
    {
        if (mMatrix == nullptr)
            return;
        for (uint32_t k = 0; k < N; ++k)
            WireSlot(k);
    }

    void Reset(bool) override {}
    bool UpdateParameters(dsp::ProcessContext&) override { return true; }

    bool Process(dsp::ProcessContext& context) override { return RunSlots(context); }

    /// Builds the block's voice list, then runs slots 0, 1, 2 on their own channels.
    bool RunSlots(const dsp::ProcessContext& context) noexcept
    {
        this->mVoiceList.Clear();
        if (mSoundingVoices != nullptr)
            for (const uint32_t voice : *mSoundingVoices)
                this->mVoiceList.Insert(voice);
        this->mVoiceList.Insert(0);

        bool result = true;
        for (uint32_t k = 0; k < N; ++k)
        {
            dsp::ProcessContext sub = context;
            sub.mInputs = mInputTable[k].data();
            sub.mNumInputs = Slot::kNumSlotInputs;
            sub.mOutputs = mOutputTable[k].data();
            sub.mNumOutputs = Slot::kNumSlotOutputs;
            result = dsp::RunModule(GetSlot(k), sub) && result;
        }
        return result;
    }

    /// The points of the function of slot `slot` (all eight copies), from a blob: u32 count, then
    /// count x {x, y, tension} floats. False (nothing changed) for a bad slot or blob.
    bool SetFunctionData(uint32_t slot, const void* data, uint64_t size) noexcept
    {
        if (slot >= N)
            return false;
        SlotFunctionCloner& functions = GetSlot(slot).Functions();
        if (!functions.GetCopy(0).SetPointData(data, size))
            return false;
        for (uint32_t c = 1; c < SlotFunctionCloner::kNumCopies; ++c)
            functions.GetCopy(c).SetPointData(data, size);
        return true;
    }

    /// For display: the unmodulated normalised value of the parameter a slot destination
    /// modulates; 0 outside the slots' destinations.
    float GetDestinationBaseValue(uint32_t destination) noexcept
    {
        if (destination < mDestinationBase || destination >= mDestinationBase + N * Slot::kDestinationsPerSlot)
            return 0.0f;
        const uint32_t offset = destination - mDestinationBase;
        Slot& slot = GetSlot(offset / Slot::kDestinationsPerSlot);
        using dsp::DADSR;
        using dsp::RandomAndHold;
        using Function = ModFunction<72, 1>;
        switch (offset % Slot::kDestinationsPerSlot)
        {
        case 0: return slot.GetSequencer().GetStepClock().GetRateParam();
        case 1: return slot.GetSequencer().GetOwnParam(Sequencer::kScale).GetNormalized();
        case 2: return slot.Functions().GetCopy(0).GetRateParam();
        case 3: return slot.Functions().GetNormalizedValue(Function::PointParam(Function::Helper::kScale));
        case 4: return slot.Randoms().GetCopy(0).GetRateParam();
        case 5: return slot.Randoms().GetNormalizedValue(RandomAndHold::kSmooth);
        case 6: return slot.Randoms().GetNormalizedValue(RandomAndHold::kScale);
        case 7: return slot.Randoms().GetNormalizedValue(RandomAndHold::kJitter);
        case 8: return slot.Randoms().GetNormalizedValue(RandomAndHold::kDistance);
        case 9: return slot.Envelopes().GetNormalizedValue(DADSR::kDelayTime);
        case 10: return slot.Envelopes().GetNormalizedValue(DADSR::kAttack);
        case 11: return slot.Envelopes().GetNormalizedValue(DADSR::kDecay);
        case 12: return slot.Envelopes().GetNormalizedValue(DADSR::kSustain);
        case 13: return slot.Envelopes().GetNormalizedValue(DADSR::kRelease);
        case 14: return slot.Envelopes().GetNormalizedValue(DADSR::kScale);
        case 15: return slot.Envelopes().GetNormalizedValue(DADSR::kKeyboardTimeAmount);
        case 16: return slot.Envelopes().GetNormalizedValue(DADSR::kVelocityTimeAmount);
        case 17: return slot.Envelopes().GetNormalizedValue(DADSR::kVelocityScaleAmount);
        default: return slot.GetVoiceModulator().GetNormalizedValue(VoiceModulator<8, 8>::kScale);
        }
    }

    Slot& GetSlot(uint32_t k) noexcept
    {
        switch (k)
        {
        case 0: return this->template GetChild<0>();
        case 1: return this->template GetChild<1>();
        default: return this->template GetChild<2>();
        }
    }
    Matrix* GetModulationMatrix() const noexcept { return mMatrix; }
    uint32_t GetSourceBase() const noexcept { return mSourceBase; }
    uint32_t GetDestinationBase() const noexcept { return mDestinationBase; }
    /// Slot k's wiring (valid after Init).
    float* const* GetSlotInputs(uint32_t k) const noexcept { return mInputTable[k].data(); }
    float* const* GetSlotOutputs(uint32_t k) const noexcept { return mOutputTable[k].data(); }

private:
    void WireSlot(uint32_t k)
    {
        const uint32_t first = mDestinationBase + Slot::kDestinationsPerSlot * k;
        const uint32_t source = mSourceBase + k;
        auto& inputs = mInputTable[k];
        const auto global = [&](uint32_t offset) { return mMatrix->GetDestinationBuffer(first + offset).mValues; };
        const auto perVoice = [&](uint32_t voice, uint32_t offset) {
            return mMatrix->GetVoiceDestinationBuffer(voice, first + offset).mValues;
        };
        // Per cloner: eight per-voice groups, then the group of the shared instance.
        const auto wireGroups = [&](uint32_t firstInput, const auto& groupDestinations) {
            const auto size = static_cast<uint32_t>(groupDestinations.size());
            for (uint32_t group = 0; group <= V; ++group)
            {
                for (uint32_t i = 0; i < size; ++i)
                {
                    const int32_t offset = groupDestinations[i];
                    float*& input = inputs[firstInput + group * size + i];
                    if (offset < 0)
                        input = mSilence.data() + 4;
                    else
                        input = group < V ? perVoice(group, static_cast<uint32_t>(offset)) : global(static_cast<uint32_t>(offset));
                }
            }
        };
        inputs[Slot::kSequencerInputs] = global(0);
        inputs[Slot::kSequencerInputs + 1] = global(1);
        wireGroups(Slot::kFunctionInputs, Slot::kFunctionGroupDestinations);
        wireGroups(Slot::kRandomInputs, Slot::kRandomGroupDestinations);
        wireGroups(Slot::kDadsrInputs, Slot::kDadsrGroupDestinations);
        inputs[Slot::kVoiceModulatorInput] = global(Slot::kDestinationsPerSlot - 1);

        auto& outputs = mOutputTable[k];
        for (uint32_t v = 0; v < V; ++v)
            outputs[v] = mMatrix->GetVoiceSourceBuffer(v, source).mValues;
        outputs[Slot::kSharedOutput] = mMatrix->GetSourceBuffer(source).mValues;

        mMatrix->SetDestinationGlobal(first + Slot::kDestinationsPerSlot - 1, true);
    }

    uint32_t mSourceBase;
    uint32_t mDestinationBase;
    const std::vector<uint32_t>* mSoundingVoices;
    Matrix* mMatrix = nullptr;
    std::array<std::array<float*, Slot::kNumSlotInputs>, N> mInputTable{};
    std::array<std::array<float*, Slot::kNumSlotOutputs>, N> mOutputTable{};
    alignas(16) std::array<float, 8> mSilence{}; ///< an unconnected channel: marker 0, value 0
};

/// The product's three slots over its modulation matrix.
using ProductModulatorSlots = ModulatorSlotsManager<3, 8, Processor::ModulationsMatrix>;

extern template class ModulatorSlot<3, 8, Processor::ModulationsMatrix>;
extern template class ModulatorSlotsManager<3, 8, Processor::ModulationsMatrix>;

} // namespace Norvane::engine
