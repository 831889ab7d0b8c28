// IPresetManager: how the editor, the preset browser, the hardware code, the undo records and the
// plug-in object reach "the current preset".
//
// Only the operations that the parameter model and the undo records call so far are declared here;
// the preset manager completes the interface. It owns the state that every implementation shares:
// the preset browser controller (installed by the plug-in object once the editor's browser exists)
// and the flag that marks a load made by the undo system.
//
//     std::string path;
//     if (manager.WritePresetToTempFile(path, preset))
//         manager.GetPresetBrowserController().LoadPresetFromPath(0, 0, path, 3, true);
//
// Threading: message thread.
#pragma once

#include "jucenorvanelib/src/PresetBrowser/PresetBrowserController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Norvane::JuceNorvaneLib {

class PresetData;

class IPresetManager
{
public:
    IPresetManager();
    virtual ~IPresetManager();

    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    // Marks the current preset modified and selects the edited preset: part 0 is the whole preset
    // (or entry subIndex of its preset list in multi mode), part n its slot n. The first argument is
    // not used. The undo records pass (-1, 0, -1) for the whole preset.
    virtual void SelectPreset(int32_t ignored, uint32_t part, int32_t subIndex) = 0;
    // Writes `preset` into the temporary preset folder ("tmp" under the presets root) and gives the
    // written file's path; false when nothing was written.
    virtual bool WritePresetToTempFile(std::string& path, const PresetData& preset) = 0;
    // Removes the temporary preset folder with everything in it.
    virtual void RemoveTemporaryFolder() = 0;

    // The browser controller; throws std::runtime_error "The preset Browser Controller hasn't been
    // created yet" before one is installed.
    PresetBrowserController& GetPresetBrowserController();
    bool HasPresetBrowserController() const { return mPresetBrowserController != nullptr; }
    void SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller);

    // Set while the undo system reloads a preset, so that the load is not recorded as a new edit.
    bool IsLoadingFromUndo() const { return mLoadingFromUndo; }
    void SetLoadingFromUndo(bool loading) { mLoadingFromUndo = loading; }

private:
    std::unique_ptr<PresetBrowserController> mPresetBrowserController;
    bool mLoadingFromUndo = false;
};

} // namespace Norvane::JuceNorvaneLib
