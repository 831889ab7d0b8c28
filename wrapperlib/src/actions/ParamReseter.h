// ParamReseter ("param_reseter" in the actions file): when the user or the host moves a discrete
// trigger parameter to another value, writes the values declared for the newly selected item, then
// the values declared for every item.
//
//     <param_reseter src="Osc Wave" bypass-param="Keep Settings" bypass-on-undo-redo="1">
//       <child name="Saw"><param name="Osc Fold" defaultvalnorm="0"/></child>
//       <child name="Square"><param first="Osc Pw 1" nb="3" defaultvalmapped="50"/></child>
//       <child name="Noise"><param name="Noise Colour" default_item="2"/></child>
//       <all><param name="Wave Table" datainitype="bytes" datainitval="1,2,3"/></all>
//     </param_reseter>
//
// A "param" names one parameter ("name") or a run of consecutive ids ("first", "nb"). A float
// parameter takes "defaultvalnorm" (normalised), "defaultvalmapped" (in the parameter's units) or
// "default_item" (an item index), else its descriptor's reset value. A data parameter takes
// "datainitval" read by "datainitype": "float" (every 4-byte slot), "byte" (every byte) or "bytes"
// (comma-separated, one per byte). There must be one "child" per value of the trigger.
//
// The reseter stays quiet while the system itself changes parameters (the quiet gate's system
// conditions), while the undo system replays history when "bypass-on-undo-redo" is set, and while
// the bypass parameter is at 0.5 or more. The trigger's last value follows every change, also the
// quiet ones, so only a real move resets.
//
// Threading: created on the thread that reads the actions file; notified on the message thread.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

class ParamReseter : public IParamAction
{
public:
    struct FloatEntry
    {
        uint32_t mParamId;
        float mValue;
    };
    struct DataEntry
    {
        uint32_t mParamId;
        std::vector<uint8_t> mBytes;
    };
    struct ItemReset
    {
        std::string mItemName;
        std::vector<FloatEntry> mFloats;
        std::vector<DataEntry> mData;
    };

    // Reads the element and registers for the trigger and the bypass parameter. Throws CException
    // with the texts of the file reader for every malformed declaration.
    static std::unique_ptr<ParamReseter> Create(xml_tools::Node& element, const std::string& tagName,
                                                const ParamIdResolverFunction& resolver, IParamActionHost& host,
                                                JuceNorvaneLib::DeclarativeUI::SShared& shared);

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    const std::vector<FloatEntry>& GetCommonFloats() const { return mCommonFloats; }
    const std::vector<DataEntry>& GetCommonData() const { return mCommonData; }
    const std::vector<ItemReset>& GetItemResets() const { return mItemResets; }
    uint32_t GetTriggerId() const { return mTriggerId; }
    bool IsBypassedOnUndoRedo() const { return mBypassOnUndoRedo; }

private:
    explicit ParamReseter(IParamActionHost& host);

    void Reset(float value, uint32_t origin);
    void Write(uint32_t origin, const std::vector<FloatEntry>& floats, const std::vector<DataEntry>& data);

    std::vector<FloatEntry> mCommonFloats;
    std::vector<DataEntry> mCommonData;
    uint32_t mTriggerId = 0;
    float mLastValue = -1.0f;
    std::vector<ItemReset> mItemResets;
    bool mBypassOnUndoRedo = false;
    IParamActionHost& mHost;
    int32_t mBypassId = -1;
    bool mBypassed = false;
};

} // namespace Norvane::WrapperLib
