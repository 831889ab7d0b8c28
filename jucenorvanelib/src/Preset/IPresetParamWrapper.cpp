#include "jucenorvanelib/src/Preset/IPresetParamWrapper.h"

#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"

namespace Norvane::JuceNorvaneLib {

bool IPresetParamWrapper::ApplyPreset(PresetData& preset, uint32_t part, int set)
{
    const int32_t instrument = preset.mId.mInstrument;
    const bool hostSingle = (instrument == 1 || instrument == 50 || instrument == 60) &&
                            preset.mId.mMode == PresetDataId::eMode_Single;
    std::vector<uint32_t> ids;
    GetParamIds(ids, hostSingle ? 0 : part, set);
    return ApplyParamsToPart(ids, preset, part, set);
}

void IPresetParamWrapper::GetInstrumentVersion(std::string& out, uint32_t instrument)
{
    if (instrument == InstrumentTable::kThisProduct)
        out = kThisProductVersion;
    else if (instrument < InstrumentTable::kRowCount)
        out = std::to_string(InstrumentTable::GetRows()[instrument].mGeneration);
    else
        out.assign(1, '0'); // not `out = "0"`: g++ 12 warns falsely (-Wrestrict) once this is inlined
}

void IPresetParamWrapper::BuildPresetFromCurrent(PresetData& out, uint32_t part)
{
    out = mPresetManager->mCurrentPreset;
    RemoveUnselectedParams(out, part, 0);
    std::vector<uint32_t> ids;
    GetParamIds(ids, part, 0);
    for (uint32_t id : ids)
        ReadParam(out, id, 0);
}

bool IPresetParamWrapper::ApplyParamsToPart(const std::vector<uint32_t>& ids, PresetData& preset, uint32_t part,
                                            int set)
{
    if (part > 0 && part <= preset.mChildren.size())
    {
        const PresetDataId& child = preset.mChildren[part - 1];
        if (child.mName.empty() || child.mPack.empty())
        {
            // A child without identity is applied as it is.
            for (uint32_t id : ids)
                ApplyParam(preset, id, set);
            return true;
        }
    }
    for (uint32_t id : ids)
        ConvertVersionedParam(preset, id, set);
    ApplyPresetConverter(preset, part, set);
    UpdateInstrumentVersions(preset);
    for (uint32_t id : ids)
        ApplyParam(preset, id, set);
    return true;
}

void IPresetParamWrapper::GetParamIdsOfSingle(std::vector<uint32_t>& out, int single, uint32_t part)
{
    std::vector<uint32_t> ids;
    GetParamIds(ids, part, 0);
    out.clear();
    for (uint32_t id : ids)
        if (GetParamSingleId(id) == single)
            out.push_back(id);
}

void IPresetParamWrapper::BuildSinglePreset(PresetData& out, int single, uint32_t part)
{
    out = PresetData();
    std::vector<uint32_t> ids;
    GetParamIdsOfSingle(ids, single, part);
    for (uint32_t id : ids)
        ReadParam(out, id, 0);
}

bool IPresetParamWrapper::CopySingle(int fromSingle, int toSingle, uint32_t part)
{
    PresetData single;
    BuildSinglePreset(single, fromSingle, part);
    if (part > 0)
    {
        single.mId.mInstrument = static_cast<int32_t>(InstrumentTable::kThisProduct);
        single.mChildren.clear();
        single.mGrandChildren.clear();
        single.ConvertOrrerySlotToPluginSingle(part, false);
    }
    single.mId = mPresetManager->GetEditedPresetId();
    single.ConvertPresetChildXToChildY(fromSingle, toSingle);
    single.ConvertPresetToOrrerySlot(part, 2);
    std::vector<uint32_t> ids;
    GetParamIdsOfSingle(ids, toSingle, part);
    return ApplyParamsToPart(ids, single, part, 0);
}

void IPresetParamWrapper::UpdateInstrumentVersions(PresetData& preset)
{
    GetInstrumentVersion(preset.mId.mInstrumentVersion, static_cast<uint32_t>(preset.mId.mInstrument));
    for (size_t i = 0; i < preset.mChildren.size(); ++i)
    {
        PresetDataId& child = preset.mChildren[i];
        GetInstrumentVersion(child.mInstrumentVersion, static_cast<uint32_t>(child.mInstrument));
        if (i == 0)
            preset.mId.mInstVersionPart1 = child.mInstrumentVersion;
        else if (i == 1)
            preset.mId.mInstVersionPart2 = child.mInstrumentVersion;
    }
    for (std::vector<PresetDataId>& list : preset.mGrandChildren)
        for (PresetDataId& grandChild : list)
            GetInstrumentVersion(grandChild.mInstrumentVersion, static_cast<uint32_t>(grandChild.mInstrument));
}

} // namespace Norvane::JuceNorvaneLib
