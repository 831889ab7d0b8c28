// InMemoryPresetBrowserController: a preset browser controller that keeps its state in memory and
// has no database, view or playlists. The plug-in object creates it for its preset manager until the
// database-backed browser replaces it; it answers as an empty browser and records the calls it gets
// (GetCalls) so that callers can be checked.
//
// Threading: message thread.
#pragma once

#include "jucenorvanelib/src/PresetBrowser/PresetBrowserController.h"

#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

class IPresetManager;
class IPlaylistController;

class InMemoryPresetBrowserController : public PresetBrowserController
{
public:
    // `presetManager` may be null; it is not owned.
    InMemoryPresetBrowserController(std::string databasePath, IPresetManager* presetManager,
                                    std::vector<std::string> instrumentNames);

    // Nothing is loaded without a database; the call is recorded.
    bool LoadPresetFromPath(int asynchronous, int part, const std::string& path, int flags, bool fromUndo) override;

    // Starts the controller; there is nothing to populate, so it is ready at once.
    void Init(int mode, bool runInBackground, int option);
    bool IsInitialised() const { return mInitialised; }
    // Waits for the initial population (nothing to wait for here).
    void EnsurePopulated();

    const std::string& GetDatabasePath() const { return mDatabasePath; }
    const std::vector<std::string>& GetInstrumentNames() const { return mInstrumentNames; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }

    int GetBrowseMode() const { return mBrowseMode; }
    void SetBrowseMode(int mode, bool refresh);

    // This controller has no stage view: the query answers false and the setter is ignored.
    bool IsStageView() const { return false; }
    void SetStageView(bool on);

    // No playlists: null.
    IPlaylistController* GetPlaylistController() { return nullptr; }
    bool IsPlaylistBrowsing() const { return false; }

    // Set when a state's browser settings have been restored.
    bool IsBrowserStateRestored() const { return mBrowserStateRestored; }
    void SetBrowserStateRestored(bool restored) { mBrowserStateRestored = restored; }

    // Without a view nothing shows, so no event is taken unless SetModalShowing raised the mark.
    bool HandleEvent(int32_t event, int32_t a, int32_t b) override;
    void SetModalShowing(bool showing) { mModalShowing = showing; }

    // Multi-filter browsing is not offered: false (not handled).
    bool MultiFilter(bool pressed);
    // Empty operation.
    void SetStartPage(int page);
    // Stores the hardware controller's name.
    void SetControllerName(const std::string& name);
    const std::string& GetControllerName() const { return mControllerName; }

    void RefreshPresetList(bool refilter, bool selectCurrent) override;
    void OnPresetLoaded() override;
    void OnPresetLoadFinished(bool partLoad) override;

    // The calls received, one text each ("SetBrowseMode 1 refresh", "HandleEvent 5", ...).
    const std::vector<std::string>& GetCalls() const { return mCalls; }

private:
    void Record(std::string call);

    std::string mDatabasePath;
    IPresetManager* mPresetManager = nullptr;
    std::vector<std::string> mInstrumentNames;
    bool mInitialised = false;
    int mBrowseMode = 0;
    bool mBrowserStateRestored = false;
    bool mModalShowing = false;
    std::string mControllerName;
    std::vector<std::string> mCalls;
};

} // namespace Norvane::JuceNorvaneLib
