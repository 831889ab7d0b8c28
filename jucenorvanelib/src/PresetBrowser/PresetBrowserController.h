// PresetBrowserController: searches, filters and loads presets for the editor and the hardware.
// The preset manager owns it once the editor's browser has created it
// (IPresetManager::GetPresetBrowserController).
//
// Only the operations that other subsystems call so far are declared here; the browser completes
// the class. The operations the preset manager and the preset loader call have neutral bodies
// (nothing found, nothing done) so that a controller without a database behaves as an empty
// browser; the hooks answer as this product's browser does.
//
// Threading: message thread, except UpdateTimeLastOpen, which the asynchronous loader's worker may call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Norvane::JuceNorvaneLib {

class PresetData;
class PresetDataId;

class PresetBrowserController
{
public:
    virtual ~PresetBrowserController() = default;

    // Loads the preset file at `path` (UTF-8) into `part` (0: the whole preset). The undo records
    // load with (0, 0, path, 3, true); `fromUndo` marks such loads. False when nothing is loaded.
    virtual bool LoadPresetFromPath(int asynchronous, int part, const std::string& path, int flags,
                                    bool fromUndo) = 0;

    // ----- Used by the preset manager and the preset loader -----

    // The presets root while the controller exists; whoever installs the controller sets it.
    std::filesystem::path mPresetsFolder;
    // Whether the preset database file existed before the controller was made; whoever installs
    // the controller sets it.
    bool mDatabaseExisted = false;

    // Inserts or updates the preset's rows in the preset database, in a transaction of its own.
    virtual void AddPresetToDatabase(const PresetDataId& /*id*/, const std::string& /*path*/, int /*flags*/,
                                     bool /*updateExisting*/)
    {
    }
    // Re-runs the current filter and refreshes the result list.
    virtual void RefreshPresetList(bool /*refilter*/, bool /*selectCurrent*/) {}
    // Recomputes the filter lists.
    virtual void UpdateSmartFilledControllers(bool /*refilter*/) {}
    // True when a visible preset with the identity's name, instrument and pack exists (and, when
    // `compareFactory`, the same factory flag).
    virtual bool CountPresetsInBank(const PresetDataId& /*id*/, bool /*compareFactory*/) { return false; }
    // The file of the preset; "" when unknown.
    virtual std::string FindPresetPath(const PresetDataId& /*id*/, bool /*flag*/) { return {}; }
    // True when a preset with that name exists.
    virtual bool GetPresetPathByName(const std::string& /*name*/) { return false; }
    // True when a pack with that name exists.
    virtual bool PackExists(const std::string& /*name*/) { return false; }
    // Asked before a preset is loaded.
    virtual bool CanLoadPreset(const PresetDataId& /*id*/) { return true; }
    // Hooks: after the preset manager applied a loaded preset, after the loader finished a
    // synchronous load (`partLoad`: into a part), before a preset is saved. Nothing to do here.
    virtual void OnPresetLoaded() {}
    virtual void OnPresetLoadFinished(bool /*partLoad*/) {}
    virtual void OnBeforePresetSave(PresetData& /*preset*/) {}
    // Records that the preset file (UTF-8 path) was opened now.
    virtual void UpdateTimeLastOpen(const std::string& /*path*/) {}
    // The file of the current playlist's record, under which a playlist preset is saved; "" when
    // there is no current playlist or its entry is not available.
    virtual std::string GetCurrentPlaylistPresetPath() { return {}; }
    // Hands the result code of a load to the browser view, when there is one.
    virtual void OnPresetLoadResult(int /*resultCode*/) {}

    // ----- Hardware controller events, asked by the plug-in object -----
    // True when the browser takes the event: while a popup or a modal component of its view shows.
    // Without a view nothing shows.
    virtual bool HandleEvent(int32_t /*event*/, int32_t /*a*/, int32_t /*b*/) { return false; }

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
