// PresetParametersLock ("preset_parameters_lock" in the actions file): keeps a chosen set of
// parameters at the user's values when another preset is loaded, while a lock switch is on.
//
//     <preset_parameters_lock lock="Lock Arp">
//       <param name="Arp Rate"/><param name="Arp Pattern"/>
//     </preset_parameters_lock>
//
// It remembers the last value each lockable parameter had outside preset loads (data parameters
// byte for byte over their descriptor's data size; starting at the current float values and at zero
// bytes), and all present values again whenever the lock switch changes. After the preset loader
// has loaded a preset into the slot it calls `ApplyLock`: with the switch above 0.5 the remembered
// values are written back over the preset's (origin 4) and each write is reported to the preset
// manager as a modification (PresetModifiedMarker.h). The plug-in object keeps the locks of each
// slot in a list of their own.
//
// Threading: notifications on the message thread; `ApplyLock` inside the preset loader's second
// load step, under the loader's mutex. No lock of its own.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

class PresetParametersLock : public IParamAction
{
public:
    // Throws CException for a missing "lock" or "name", "[PresetParametersLock] Lock parameter not
    // found" and "[PresetParametersLock] Lockable parameter not found: <name>".
    static std::unique_ptr<PresetParametersLock> Create(xml_tools::Node& element, const std::string& tagName,
                                                        const ParamIdResolverFunction& resolver,
                                                        IParamActionHost& host,
                                                        JuceNorvaneLib::DeclarativeUI::SShared& shared);

    // Writes the remembered values back when the lock is on; true when anything was written.
    bool ApplyLock();

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    uint32_t GetLockId() const { return mLockId; }
    const std::unordered_map<uint32_t, float>& GetFloatLocks() const { return mFloatLocks; }
    const std::unordered_map<uint32_t, std::vector<uint8_t>>& GetDataLocks() const { return mDataLocks; }

private:
    PresetParametersLock(uint32_t lockId, IParamActionHost& host);

    float CurrentFloat(uint32_t paramId) const;
    void MarkModified(uint32_t paramId);

    uint32_t mLockId;
    std::unordered_map<uint32_t, float> mFloatLocks;
    std::unordered_map<uint32_t, std::vector<uint8_t>> mDataLocks;
    IParamActionHost& mHost;
};

} // namespace Norvane::WrapperLib
