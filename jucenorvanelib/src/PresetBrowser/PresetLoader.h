// PresetLoader: turns a request to load a preset file into a preset the preset manager can apply,
// and has it applied.
//
// It owns the checks between a file and the instrument's parameters: the file must exist and be
// readable, it must hold no forbidden instrument, it must not come from a newer major version of
// its instrument than this build knows, and a playlist preset of the host instrument (1, 50, 60) is
// converted before it reaches a single-instrument product. It also loads a file into one slot of
// the current multi, or empties such a slot (a request with slot 1 or 2 and no file).
//
// The preset manager owns exactly one loader, handed over at its construction; the asynchronous
// loader derives from this class and runs the same steps on a worker thread.
//
//     PresetLoadRequest request;
//     request.mPath = file;
//     manager.LoadPresetAsync(request);          // a plain loader: InitPresetToLoad + ApplyLoadedPreset
//
// Threading: synchronous loads on the message thread. An asynchronous loader calls InitPresetToLoad,
// ApplyLoadedPreset and LoadPreset on its worker while the message thread reads the loading flag
// (an atomic) and the stored request's mAsynchronous (not locked).
#pragma once

#include "jucenorvanelib/src/PresetBrowser/PresetLoadRequest.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace Norvane::JuceNorvaneLib {

class IPresetManager;
class IPresetParamWrapper;
class PresetData;

class PresetLoader
{
public:
    // Results of InitPresetToLoad.
    enum InitResult : int { eReady = 0, eFileMissing = 1, eRefused = 2 };

    explicit PresetLoader(IPresetManager* presetManager) : mPresetManager(presetManager) {}
    virtual ~PresetLoader() = default;

    PresetLoader(const PresetLoader&) = delete;
    PresetLoader& operator=(const PresetLoader&) = delete;

    // The synchronous load: InitPresetToLoad (notifying the manager), then ApplyLoadedPreset when
    // the preset is ready. The result is not reported.
    virtual void Load(const PresetLoadRequest& request);
    // Has the manager load the preset data: 0 when it succeeded, 1 when not.
    virtual int LoadPresetData(PresetData& preset, const PresetLoadRequest& request, IPresetParamWrapper* wrapper);
    virtual void Stop() {}
    virtual bool IsLoading() { return false; }

    // Checks and reads the request's file into `preset`: eReady, eFileMissing or eRefused (logged).
    // Stores the request and sets the loading flag first. Never throws.
    int InitPresetToLoad(const PresetLoadRequest& request, PresetData& preset, bool notifyManager);
    // Hands a prepared preset to the manager; true when the manager applied it. Throws
    // std::runtime_error for a synchronous load when the manager has no browser controller.
    bool ApplyLoadedPreset(const PresetLoadRequest& request, PresetData& preset);
    // Applies a preset through the wrapper (state-restore or load selection) and times it; false,
    // logged, for a preset without name or pack.
    static bool LoadPreset(PresetData& preset, uint32_t slot, IPresetParamWrapper* wrapper, bool restoringState,
                           int asynchronous);
    // True when the preset or one of its parts is of a forbidden instrument.
    bool HasForbiddenInstrument(const PresetData& preset) const;
    // The instrument table keys of the preset's instruments, joined by ", "; "No instrument" for none.
    static std::string InstrumentListText(const PresetData& preset);

    bool IsLoadingFlagSet() const { return mLoading.load(); }
    void ClearLoadingFlag() { mLoading.store(false); }
    const PresetLoadRequest& GetRequest() const { return mRequest; }
    const std::filesystem::path& GetLastLoadedPath() const { return mLastLoadedPath; }

protected:
    PresetLoadRequest mRequest;
    IPresetManager* mPresetManager; // not owned: the manager owns the loader
    std::atomic<bool> mLoading{false};
    std::filesystem::path mLastLoadedPath;
    // Instruments this build refuses to load; nothing adds to it by default.
    std::set<int32_t> mForbiddenInstruments;
};

} // namespace Norvane::JuceNorvaneLib
