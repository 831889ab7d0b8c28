// CustomablePresetParam ("customablepresetparam" in the actions file): turns a discrete selector
// into ready-made settings for a group of affected parameters.
//
//     <customablepresetparam no-recall="0" clear-recall-values-on-preset-loading="0">
//       <preset_param name="Chorus Type"/>
//       <param name="Chorus Rate"/><param name="Chorus Depth"/>
//       <lock_param name="Chorus Lock"/>
//       <preset values="0.1, 0.5"/>
//       <preset><value value="0.2"/><value value="0.7"/></preset>
//     </customablepresetparam>
//
// Positions 0 to N - 2 of the selector (N values) write one "preset" each to the affected
// parameters; the last position is "custom" and restores the recall values: what the user last
// set by hand (all 0 at first). A hand edit of an affected parameter remembers the edited values
// and moves the selector to the custom position. With "no-recall" the custom position restores
// nothing and edits are not remembered. The lock parameter at 0.5 or more freezes the selector's
// effect. While the system changes parameters (a preset load, a state restore, origins 1 and 4, a
// busy slot) nothing is written and the recall values take the values present (0 with
// "clear-recall-values-on-preset-loading"); while the undo system replays history nothing happens.
// Writes carry the origin of the change that caused them.
//
// Threading: message thread only.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;
class ParamInterface;

class CustomablePresetParam : public IParamAction
{
public:
    // Throws CException with the file reader's texts for a malformed declaration, and
    // std::out_of_range for an affected name that resolves to no parameter.
    static std::unique_ptr<CustomablePresetParam> Create(xml_tools::Node& element,
                                                         const ParamIdResolverFunction& resolver,
                                                         IParamActionHost& host,
                                                         JuceNorvaneLib::DeclarativeUI::SShared& shared);

    CustomablePresetParam(IParamActionHost& host, uint32_t presetParamId, std::vector<uint32_t> affectedIds,
                          std::vector<std::vector<float>> presets, bool noRecall, int32_t lockParamId);
    ~CustomablePresetParam() override;

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    const std::vector<float>& GetRecallValues() const { return mRecallValues; }
    const std::vector<std::vector<float>>& GetPresets() const { return mPresets; }

private:
    size_t GetPosition() const;
    float ValueOf(uint32_t paramId) const;
    void TakeRecallValues();
    void WriteAffected(const std::vector<float>& values, uint32_t origin);

    uint32_t mPresetParamId;
    std::vector<uint32_t> mAffectedIds;
    size_t mValueCount = 0;
    IParamActionHost* mHost;
    ParamInterface* mPresetParam = nullptr;
    std::vector<float> mRecallValues;
    std::vector<std::vector<float>> mPresets;
    bool mNoRecall;
    int32_t mLockParamId;
    bool mLocked = false;
    bool mClearRecallOnPresetLoad = false;
    bool mApplying = false;
};

} // namespace Norvane::WrapperLib
