// VersionnedPresetConverter: an instrument's fix-ups of stored presets, asked for through
// IParametersModifier::GetPresetConverter. Convert gets the slot context of one preset part and
// answers whether it changed anything. The base converter (the one this product hands out, version
// 1) converts nothing; a product that needs fix-ups supplies a derived one.
//
// Message thread or the preset loader's worker thread; the context lives for the call only.
#pragma once

#include <cstdint>
#include <string>

namespace Norvane::JuceNorvaneLib {
class PresetData;
class PresetDataId;
} // namespace Norvane::JuceNorvaneLib

namespace Norvane::WrapperLib {

class InstrumentParamDesc;
class InstrumentParamDescProxy;

// One preset part as the converter sees it.
struct PresetConversionContext
{
    const InstrumentParamDescProxy* mProxy = nullptr;
    const InstrumentParamDesc* mDescriptors = nullptr; // of the part's instrument; null when unknown
    std::string mSlotPrefix;                           // "_Slot<n>_" for slot n > 0, empty for slot 0
    uint32_t mSlot = 0;
    int32_t mKind = 0; // what the conversion is for (0: sending to the hardware)
    JuceNorvaneLib::PresetData* mPreset = nullptr;
    JuceNorvaneLib::PresetDataId* mSlotId = nullptr; // the part's id record in the preset
};

class VersionnedPresetConverter
{
public:
    explicit VersionnedPresetConverter(int32_t version = 1) : mVersion(version) {}
    virtual ~VersionnedPresetConverter() = default;

    virtual bool Convert(PresetConversionContext& context) const
    {
        (void)context;
        return false;
    }
    int32_t GetVersion() const { return mVersion; }

private:
    int32_t mVersion;
};

} // namespace Norvane::WrapperLib
