// PresetBrowserController: searches, filters and loads presets for the editor and the hardware.
// The preset manager owns it once the editor's browser has created it
// (IPresetManager::GetPresetBrowserController).
//
// Only the operations that other subsystems call so far are declared here; the browser completes
// the class.
//
// Threading: message thread.
#pragma once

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
};

} // namespace Norvane::JuceNorvaneLib
