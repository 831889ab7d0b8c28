// InstrumentSlot: the plug-in object's record of one of its three engine slots (slot 0 is the
// instrument itself, slots 1 and 2 the parts of a two-part preset), and SlotData, the view through
// which a parameter lookup reaches the record of its slot, live or shadow.
//
// The object keeps a live and a shadow set of records; the asynchronous preset loader's worker
// thread uses the shadow set while it prepares a preset, everything else the live set. The
// records grow with the parameter model, the preferences and the editor.
#pragma once

#include "wrapperlib/src/Params/InternalParam.h"
#include "wrapperlib/src/Params/Preferences.h"
#include "wrapperlib/src/Params/VstParam.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Steinberg::Vst {
class ParameterContainer;
}

namespace Norvane::WrapperLib {

struct InstrumentSlot
{
    int32_t mInstrumentId = 0; // 0: the slot is empty
    std::string mInstrumentUI; // instrument whose editor is loaded
    bool mEditorBeingBuilt = false; // the slot's editor is being built
    // The slot's internal parameters; position = local index (bit 31 cleared).
    std::vector<InternalParam> mInternalParameters;
    // Slots 1 and 2: the slot's host-invisible VST parameters, position = local index (slot 0's live
    // in the edit controller's parameter container, which the host sees). A deque: the parameters
    // never move while the list is filled.
    std::deque<VstParam> mVstParameters;
    // The slot's preferences file (slot 0's lies in the "tmp" folder beside the resources folder).
    Preferences mPreferences;
    // The slot's values must be announced again to their listeners (RefreshSlot, NotifySlotParams).
    bool mNeedsRefresh = false;
};

struct SlotData
{
    InstrumentSlot* mSlot = nullptr;
    Steinberg::Vst::ParameterContainer* mVstParameters = nullptr;
    int32_t mSlotId = 0;
    bool mUsesShadowSet = false;
};

// The slot of a parameter id: (id & 0x7fffffff) / 1000000.
constexpr int32_t SlotOfParamId(uint32_t id)
{
    return static_cast<int32_t>((id & 0x7fffffffu) / 1000000u);
}

} // namespace Norvane::WrapperLib
