// IPresetParamWrapper: the bridge between presets and the instrument's live parameters.
//
// The preset manager owns one (IPresetManager::mPresetParamWrapper). A derived wrapper knows the
// parameter descriptors and implements the primitives (which parameters take part, how one value is
// read into a preset or applied from it); this base combines them: build a preset from the current
// values, apply a preset to a part, copy the values of one single to another, stamp presets with
// the instrument versions. A selecting operation (Select...) called right before an operation
// decides which parameters the primitives touch; the choice stays until the next one.
//
// The last argument `set` of the primitives chooses the parameter set: 0 the live parameters, 1 the
// pending set an asynchronous load prepares. Base operations without a `set` work on set 0.
//
//     wrapper.SelectPresetParamsForSave();
//     PresetData preset;
//     wrapper.BuildPresetFromCurrent(preset, 0);
//
// Threading: the manager's thread (the message thread), or the asynchronous loader's worker for set 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

class IPresetManager;
class PresetData;

class IPresetParamWrapper
{
public:
    // The version of this product that presets of instrument 103 are stamped with.
    static constexpr const char* kThisProductVersion = "3.0.1.6366";

    explicit IPresetParamWrapper(IPresetManager* presetManager) : mPresetManager(presetManager) {}
    virtual ~IPresetParamWrapper() = default;

    IPresetParamWrapper(const IPresetParamWrapper&) = delete;
    IPresetParamWrapper& operator=(const IPresetParamWrapper&) = delete;

    virtual void SelectAllParams() {}
    virtual void SelectStateParams() {}
    virtual void SelectPresetParamsForLoad() {}
    virtual void SelectPresetParamsForSave() {}
    virtual void SelectPresetParamsThroughManager() {}
    virtual void SelectMidiAssignableParams() {}
    // Removes from `preset` the values of `part` that the selection does not cover.
    virtual void RemoveUnselectedParams(PresetData& /*preset*/, uint32_t /*part*/, int /*set*/) {}
    // Brings the preset's value of `paramId` from an older instrument version to the current one.
    virtual void ConvertVersionedParam(PresetData& /*preset*/, uint32_t /*paramId*/, int /*set*/) {}
    virtual bool ApplyPresetConverter(PresetData& /*preset*/, uint32_t /*part*/, int /*set*/) { return false; }
    // Writes the preset's value of `paramId` into the parameter.
    virtual void ApplyParam(PresetData& preset, uint32_t paramId, int set) = 0;
    // Stores the parameter's value in the preset.
    virtual void ReadParam(PresetData& preset, uint32_t paramId, int set) = 0;
    virtual void GetParamDisplayName(std::string& out, uint32_t paramId) = 0;
    virtual void GetParamName(std::string& out, uint32_t paramId) = 0;
    // The single of a multi that the parameter belongs to.
    virtual int GetParamSingleId(uint32_t paramId) = 0;
    // The selected parameters of `part`, in order.
    virtual void GetParamIds(std::vector<uint32_t>& out, uint32_t part, int set) = 0;
    // Applies the part's selected parameters; a single of the host instrument (1, 50, 60) uses the
    // ids of part 0.
    virtual bool ApplyPreset(PresetData& preset, uint32_t part, int set);
    // "3.0.1.6366" for this product, the instrument table's generation for other numbers below 105,
    // "0" above.
    virtual void GetInstrumentVersion(std::string& out, uint32_t instrument);

    // A copy of the manager's current preset carrying the current values of the part's selected
    // parameters (values the selection does not cover are kept unless RemoveUnselectedParams drops them).
    void BuildPresetFromCurrent(PresetData& out, uint32_t part);
    // Applies the values; a part whose child has no name or pack is applied as it is, any other
    // preset is converted and stamped with the instrument versions first. Always true.
    bool ApplyParamsToPart(const std::vector<uint32_t>& ids, PresetData& preset, uint32_t part, int set);
    void GetParamIdsOfSingle(std::vector<uint32_t>& out, int single, uint32_t part);
    void BuildSinglePreset(PresetData& out, int single, uint32_t part);
    // Copies the values of single `fromSingle` to single `toSingle` of the part.
    bool CopySingle(int fromSingle, int toSingle, uint32_t part);
    // Stamps the preset, its children and grandchildren with the versions of their instruments.
    void UpdateInstrumentVersions(PresetData& preset);

protected:
    IPresetManager* mPresetManager; // not owned: the manager owns the wrapper
};

} // namespace Norvane::JuceNorvaneLib
