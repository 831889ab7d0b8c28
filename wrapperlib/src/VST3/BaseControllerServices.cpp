// BaseController: small services of the IBaseController face - the mono input and output
// parameters, the parameter-names export and accessibility announcements.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/platform/Platform.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Norvane::WrapperLib {

namespace {

// Edit origin of values that come from the engine's side (the bus layout).
constexpr uint32_t kEngineOutputOrigin = 3;

} // namespace

bool BaseController::SetMonoInputOutput(bool monoInput, bool monoOutput)
{
    const InstrumentParamDescArray* descriptors = InstrumentParamDescArray::GetInstance();
    const int32_t instrumentId = mSlots[0].mInstrumentId;
    bool any = false;
    auto write = [&](const char* name, bool on) {
        if (const std::optional<uint32_t> id = descriptors->FindParamIndexByName(instrumentId, name); id.has_value())
        {
            SetParamValue(kEngineOutputOrigin, *id, ParamValue(on ? 1.0f : 0.0f));
            any = true;
        }
    };
    write("Mono", monoInput && monoOutput);
    write("MonoInput", monoInput);
    write("MonoOutput", monoOutput);
    return any;
}

bool BaseController::ExportParamNames(const std::string& path, int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return false;
    const int32_t instrumentId = mSlots[static_cast<size_t>(slot)].mInstrumentId;
    std::string target = path;
    if (target.empty())
    {
        if (!platform::GetKnownFolder(platform::KnownFolder::Desktop, target))
            return false;
        target += '/';
        target += JuceNorvaneLib::InstrumentTable::GetDisplayName(static_cast<uint32_t>(instrumentId), true);
        target += "_ParamNames.xml";
    }
    return InstrumentParamDescArray::GetInstance()->DumpParamNames(target, instrumentId);
}

void BaseController::AccessibilityAnnounce(std::string_view text)
{
    if (!IsAccessibilityEnabled())
        return;
    juce::AccessibilityHandler::postAnnouncement(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())),
                                                 juce::AccessibilityHandler::AnnouncementPriority::medium);
}

} // namespace Norvane::WrapperLib
