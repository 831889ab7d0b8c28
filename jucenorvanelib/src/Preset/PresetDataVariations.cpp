#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetVariations.h"
#include "jucenorvanelib/src/Tutorials/PresetClassificationTables.h"

namespace Norvane::JuceNorvaneLib {
namespace {

const char* SlotPrefix(uint32_t slot)
{
    return slot == 1 ? "_Slot1_" : slot == 2 ? "_Slot2_" : "";
}

} // namespace

int NormalisedStepIndex(float value, std::size_t count)
{
    if (count == 0)
        return 0;
    const float scaled = static_cast<float>(count) * value;
    // Written so that NaN also gives 0.
    if (!(scaled >= 1.0f))
        return 0;
    if (scaled >= static_cast<float>(count))
        return static_cast<int>(count) - 1;
    return static_cast<int>(scaled);
}

bool IsVariationIndexValid(int32_t instrument, int32_t index)
{
    const VariationInfo* variations = FindVariationInfo(instrument);
    if (instrument == 0 || variations == nullptr)
        return true;
    return index >= 0 && static_cast<std::size_t>(index) < variations->names.size();
}

bool PresetData::UpdateSlotVariationIndex(uint32_t slot)
{
    if (slot > 2)
        return false;
    const int32_t instrument = slot == 0 ? mId.mInstrument : slot == 1 ? mId.mInstrumentPart1 : mId.mInstrumentPart2;
    const VariationInfo* variations = FindVariationInfo(instrument);
    if (variations == nullptr)
        return true;
    const auto parameter = mFloatParams.find(SlotPrefix(slot) + variations->parameter);
    if (parameter == mFloatParams.end())
        return false;
    const int index = NormalisedStepIndex(parameter->second, variations->names.size());

    if (slot == 0)
    {
        mId.mVariationIndex = index;
        return true;
    }
    (slot == 1 ? mId.mInstrumentPart1VariationIdx : mId.mInstrumentPart2VariationIdx) = index;
    if (mChildren.size() >= slot)
        mChildren[slot - 1].mVariationIndex = index;
    return true;
}

bool PresetData::CheckVariationIndex(uint32_t slot) const
{
    if (slot > 2)
        return true;
    const int32_t instrument = slot == 0 ? mId.mInstrument : slot == 1 ? mId.mInstrumentPart1 : mId.mInstrumentPart2;
    const VariationInfo* variations = FindVariationInfo(instrument);
    if (instrument == 0 || variations == nullptr)
        return true;
    const auto parameter = mFloatParams.find(SlotPrefix(slot) + variations->parameter);
    if (parameter == mFloatParams.end())
    {
        // A two-slot multi of instrument 26 may leave the variation parameter out.
        return instrument == 26 && !IsFullMulti();
    }
    const int index = NormalisedStepIndex(parameter->second, variations->names.size());

    if (slot == 0)
        return mId.mVariationIndex == index && IsVariationIndexValid(instrument, mId.mVariationIndex);
    const int32_t stored = slot == 1 ? mId.mInstrumentPart1VariationIdx : mId.mInstrumentPart2VariationIdx;
    if (stored != index || !IsVariationIndexValid(instrument, stored))
        return false;
    if (!IsFullMulti())
        return true;
    return mChildren.size() >= slot && mChildren[slot - 1].mVariationIndex == index;
}

bool PresetData::UpdateVariationIndex()
{
    mId.mVariationIndex = 0;
    const VariationInfo* variations = FindVariationInfo(mId.mInstrument);
    if (variations == nullptr)
        return true;
    const auto parameter = mFloatParams.find(variations->parameter);
    if (parameter == mFloatParams.end())
        return false;
    mId.mVariationIndex = NormalisedStepIndex(parameter->second, variations->names.size());
    if (mId.mInstrument == 7)
        mId.mMode = mId.mVariationIndex != 0 ? PresetDataId::eMode_Multi : PresetDataId::eMode_Single;
    return true;
}

} // namespace Norvane::JuceNorvaneLib
