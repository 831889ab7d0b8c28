// PresetBrowserController: searches, filters and loads presets for the editor and the hardware.
// The preset manager owns it once the editor's browser has created it
// (IPresetManager::GetPresetBrowserController).
//
// Only the operations that other subsystems call so far are declared here; the browser completes
// the class.
//
// Threading: message thread.
#pragma once

#include <filesystem>
#include <string>

namespace Norvane::JuceNorvaneLib {

class PresetBrowserController
{
public:
    virtual ~PresetBrowserController() = default;

    // Loads the preset file at `path` (UTF-8) into `part` (0: the whole preset). The undo records
    // load with (0, 0, path, 3, true); `fromUndo` marks such loads. False when nothing is loaded.
    virtual bool LoadPresetFromPath(int asynchronous, int part, const std::string& path, int flags,
                                    bool fromUndo) = 0;

    // ----- Slot selection, asked by the mapping manager -----
    // The hardware's slot-tab button asks to select `requestedSlot` while `currentSlot` is shown.
    // True when the controller takes the request; this system's controllers refuse it.
    virtual bool RequestSlotFromHardware(int currentSlot, int requestedSlot)
    {
        (void)currentSlot;
        (void)requestedSlot;
        return false;
    }
    // The editor or the hardware selected `slot`; this system's controllers only acknowledge it.
    virtual bool NotifyCurrentSlot(int slot)
    {
        (void)slot;
        return true;
    }

    // ----- Sound-pack samples folder, read by the samples managers -----
    // The folder under which the current sound pack keeps its samples, one subfolder per
    // instrument; empty when unused. A new samples manager takes <this>/<instrument name> as its
    // pack samples folder.
    std::filesystem::path mPackSamplesFolder;
};

} // namespace Norvane::JuceNorvaneLib
