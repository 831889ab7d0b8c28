// IPresetManager: how the editor, the preset browser, the loader components, the hardware code, the
// undo records and the plug-in object reach "the current preset".
//
// Not a pure interface: it owns the state every implementation shares (the current preset and its
// file, the current and the edited part, the selection, the modified flag, the listeners, the
// preset loader, the parameter wrapper and the browser controller) and gives base bodies for part
// of its operations; the plug-in's preset manager overrides the rest. A preset is a single (mode 0)
// or a multi (mode 1) whose children are singles; part 0 is the preset itself, part n its n-th
// child; the sub-preset list of part 0 is the child list, of part n the grandchild list n.
//
// Sources: IPresetManager.cpp (state, notifications, loading, temporary files, reading),
// IPresetManagerConversions.cpp (single and multi), IPresetManagerSaving.cpp (checks and saving),
// IPresetManagerImport.cpp (importing into the database, exporting with the current state).
//
//     manager.AddListener(&editor);                  // editor.OnPresetChanged() follows every load
//     const SaveCheckResult check = manager.CheckSaveInfo(id);
//     if (check.ok)
//         manager.SavePreset(preset, 0, true);
//
// Threading: the manager belongs to the message thread; listeners are called there only.
// PostMessage may be called from any thread (it posts when off the message thread). The listener
// set is not locked.
#pragma once

#include "jucenorvanelib/src/Preset/IPresetParamWrapper.h"
#include "jucenorvanelib/src/Preset/PresetBundle.h"
#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace juce {
class Component;
}

namespace Norvane::JuceNorvaneLib {

class IUndoSystem;
class IUndoSystemGetter;
class IPresetManager;
class PresetLoader;
struct PresetLoadRequest;
class OutputHardwareManager;
namespace DeclarativeUI {
class UIBuilder;
}

// Delivers the notifications that IPresetManager::PostMessage posts, on the message thread.
class IPresetManagerMessageListener : public juce::MessageListener
{
public:
    // The message: one notification code (0: selection, 1: preset changed).
    class Message : public juce::Message
    {
    public:
        explicit Message(int code) : mCode(code) {}
        const int mCode;
    };

    explicit IPresetManagerMessageListener(IPresetManager& manager) : mManager(manager) {}
    void handleMessage(const juce::Message& message) override;

private:
    IPresetManager& mManager;
};

class IPresetManager
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnPresetChanged() = 0;
        virtual void OnPresetLoadEnded() {}
        virtual void OnPresetSelected(const PresetDataId& /*id*/, uint32_t /*part*/, int /*subIndex*/) {}
    };

    struct SaveCheckResult
    {
        bool ok = true;
        std::string title;
        std::string message;
    };

    struct SaveResult
    {
        std::string path; // the written file; empty on failure
        bool ok = false;
    };

    struct ReadResult
    {
        PresetData preset;
        bool loaded = false;
    };

    struct DeveloperModes
    {
        bool soundDesignModeAvailable = false;
        bool soundDesignMode = false;
        bool validatorMode = false;
    };

    // A manager that loads nothing.
    IPresetManager();
    // The manager takes the loader over; the derived class makes it for itself.
    explicit IPresetManager(std::unique_ptr<PresetLoader> loader);
    virtual ~IPresetManager();

    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    // ----- Virtual operations; the base bodies are what a manager that does not override gets -----

    virtual DeclarativeUI::UIBuilder* GetUIBuilder() { return nullptr; }
    // Makes the UI builder of the editor's view `viewIndex` below `root`; the caller owns it.
    virtual void CreateUIBuilder(DeclarativeUI::UIBuilder*& out, int /*viewIndex*/, juce::Component* /*root*/)
    {
        out = nullptr;
    }
    // True in sound-design mode and for user presets.
    virtual bool CanOverwritePreset(const PresetDataId& id);
    virtual bool CanLoadPreset(const PresetDataId& /*id*/) { return true; }
    virtual void AddStatsData(const nlohmann::json& /*patch*/) {}
    virtual void AddStatsEvent(const std::string& /*category*/, const std::string& /*event*/, int /*revision*/) {}
    virtual void AddStatsEventContent(const std::string& /*category*/, const std::string& /*event*/,
                                      const nlohmann::json& /*content*/, int /*revision*/)
    {
    }
    virtual bool IsSoundDesignMode() { return false; }
    virtual void SetSoundDesignMode(bool /*on*/) {}
    virtual bool IsSoundDesignModeAvailable() { return false; }
    virtual bool IsValidatorMode() { return false; }
    virtual void SetHardwareFilterMode(float /*mode*/) {}
    virtual void SetHardwareFilterDisplay(int /*index*/) {}
    virtual void SendHardwareDisplay(const std::string& /*text*/) {}
    virtual void SetMapControllerTab(float /*tab*/) {}
    virtual float GetMapControllerTab() { return 0.0f; }
    // True while the host restores the plug-in state.
    virtual bool IsRestoringState() { return false; }
    virtual bool IsApplyingPresetValues() { return false; }
    virtual bool IsPresetLoading() { return false; }
    virtual bool IsLoadingOrRestoring() { return false; }
    virtual void SetApplyingPresetValues(bool /*applying*/) {}
    virtual void SetPresetLoading(bool /*loading*/, uint32_t /*part*/) {}
    virtual bool GetClientFlag() { return mClientFlag; }
    virtual void SetClientFlag(bool flag) { mClientFlag = flag; }
    virtual void UpdatePresetModeParam(uint32_t /*part*/) {}
    virtual bool HasActiveNotes() { return false; }
    // Hands the request to the loader.
    virtual void LoadPresetAsync(const PresetLoadRequest& request);
    // Makes `preset` (or, for part n > 0 and a multi, its slot n) the current preset; an empty
    // path becomes the preset's place below the presets root. Ends with notification 1.
    virtual void SetCurrentPreset(const PresetData& preset, const std::filesystem::path& path, uint32_t part);
    virtual void SetCurrentPresetFavorite(bool favorite) { mCurrentPreset.mId.mFavorite = favorite; }
    virtual void ClearCurrentPresetComment() { mCurrentPreset.mId.mComment.clear(); }
    // Marks the current preset modified and, when someone listens, selects the part (or entry
    // subIndex of its sub-preset list) and sends notification 0. The undo records pass (-1, 0, -1).
    virtual void SelectPreset(int32_t ignored, uint32_t part, int32_t subIndex);
    // Applies a loaded preset through the wrapper and makes it current.
    virtual bool LoadPreset(PresetData& preset, const PresetLoadRequest& request);
    // Saves the current values of `part` under the identity and children of `preset`.
    virtual bool SavePreset(PresetData& preset, uint32_t part, bool makeCurrent);
    virtual void GetPartInstrumentName(std::string& out, uint32_t part);
    virtual bool ConvertSingleToMulti();
    virtual bool ConvertMultiToSingle(int removedSlot);
    virtual void SetCurrentEditedPart(int part) { mEditedPart = part; }
    virtual bool GenerateMacro(int /*macro*/, const std::string& /*key*/) { return true; }
    virtual bool LoadMappingSlot(int /*index*/, const std::string& /*key*/) { return true; }
    virtual bool FixMacroMappings() { return false; }
    virtual bool ApplyPresetDataToController(const PresetData& /*preset*/) { return true; }
    virtual void GetDefaultPresetData(PresetData& out) { out = PresetData(); }
    virtual bool IsInstrumentParamFileValid(int /*instrument*/) { return false; }
    virtual void ConvertCurrentEditedPresetFromSingleToMulti(bool copyFirstSingle);
    virtual void ConvertCurrentEditedPresetFromMultiToSingle();
    virtual void GetCurrentPresetData(PresetData& out, uint32_t part) { GetCurrentPresetDataEx(out, part, 0); }
    virtual void GetCurrentPresetDataEx(PresetData& out, uint32_t part, int flag);
    // The temporary preset files: written into the "tmp" folder of the presets root, the written
    // path returned through `path` (its incoming value is not used).
    virtual bool WritePartToTempFile(std::string& path, int part);
    virtual bool WriteCurrentToTempFile(std::string& path);
    virtual bool WritePresetToTempFile(std::string& path, const PresetData& preset);
    virtual bool WriteSlotOfFileToTempFile(std::string& path, int slot, const std::string& file, int child);
    virtual void ImportHardwarePresets(const std::string& /*path*/, std::vector<PresetData>& /*presets*/,
                                       const std::string& /*name*/)
    {
    }
    virtual bool CanImportHardwarePresets() { return false; }
    virtual bool GetPartPresetString(const std::string& /*name*/, std::string& /*out*/, uint32_t /*part*/)
    {
        return false;
    }
    virtual bool GetPartPresetFloat(const std::string& /*name*/, float& /*out*/, uint32_t /*part*/) { return false; }
    virtual void SetPartPresetString(const std::string& /*name*/, const std::string& /*value*/, bool /*apply*/,
                                     uint32_t /*part*/)
    {
    }
    virtual void SetPartPresetWString(const std::string& /*name*/, const std::wstring& /*value*/, bool /*apply*/,
                                      uint32_t /*part*/)
    {
    }
    virtual void SetPartPresetFloat(const std::string& /*name*/, float /*value*/, bool /*apply*/, uint32_t /*part*/)
    {
    }
    virtual bool IsReservedMidiAssignment(int /*channel*/, int /*controller*/) { return false; }
    // The preset info view builds its "Characteristics Set Styles" section only when false.
    virtual bool IsProductOption1() { return false; }
    virtual void ExportNksInfo() {}
    virtual OutputHardwareManager* GetOutputHardwareManager() { return nullptr; }
    virtual void SelectMidiController(const std::string& /*name*/) {}
    // The browser toolbar's preset menu offers "Discover Similar Presets" only when true.
    virtual bool IsProductOption2() { return false; }
    virtual void GetParamNameFromDisplayName(std::string& out, const std::string& displayName) { out = displayName; }
    // Called for every preset that a bundle export writes, and for every preset an import reads
    // before its files are written.
    virtual void OnPresetExport(PresetData& /*preset*/, std::vector<FileToExport>& /*files*/, int /*flag*/) {}
    virtual void OnPresetImport(PresetData& /*preset*/, std::vector<FileToImport>& /*files*/, int /*flag*/) {}
    virtual void GetParamDisplayName(std::string& out, uint32_t paramId);
    virtual void GetParamName(std::string& out, uint32_t paramId);
    virtual void GetPartParamIds(std::vector<uint32_t>& out, uint32_t part);
    virtual void GetInstrumentParamValueText(std::pair<std::string, std::string>& out, int instrument,
                                             const std::string& name, float value);
    virtual void GetInstrumentParamDisplayName(std::string& out, int /*instrument*/, const std::string& name)
    {
        out = name;
    }
    virtual void GetMidiAssignableParamIds(std::vector<uint32_t>& out, uint32_t part);
    virtual void SetAudioStreamerUrl(const std::string& /*url*/) {}
    virtual void StopAudioStreamer() {}
    virtual IUndoSystem* GetUndoSystem() { return nullptr; }
    virtual IUndoSystemGetter* GetUndoSystemGetter() { return nullptr; }
    // Remembers the state before a preset change / records the change / forgets it.
    virtual void BeginPresetUndoStep(int /*part*/) {}
    virtual void EndPresetUndoStep() {}
    virtual void CancelPresetUndoStep() {}
    // Removes the temporary preset folder with everything in it.
    virtual void RemoveTemporaryFolder() = 0;

    // ----- Browser controller, listeners, notifications -----

    // The browser controller; throws std::runtime_error "The preset Browser Controller hasn't been
    // created yet" before one is installed.
    PresetBrowserController& GetPresetBrowserController();
    bool HasPresetBrowserController() const { return mPresetBrowserController != nullptr; }
    void SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller);

    // A second add of the same listener and the removal of an absent one do nothing.
    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);
    bool HasListeners() const { return !mListeners.empty(); }
    // Code 0 sends the selection to every listener, code 1 OnPresetChanged; other codes nothing. On
    // the message thread the listeners are called before this returns, elsewhere later on it.
    void PostMessage(int code);
    // Calls OnPresetChanged of every listener on the calling thread (the message thread).
    void NotifyPresetChanged();
    // Handles a notification code on the message thread (PostMessage and its messages).
    void HandleNotification(int code);
    // Marks the preset modified and, when someone listens, selects slot `slot` of the current preset
    // and sends notification 0 (the loader, after it prepared a load into a slot).
    void SelectModifiedSlot(uint32_t slot);

    // Throws Norvane::CException "You need to define a mPresetParamWrapper to use this function "
    // when there is no wrapper.
    void RequireParamWrapper() const;
    // "*" when the current preset is modified, else "".
    std::string GetModifiedMarker() const { return mModified ? "*" : ""; }
    bool CanSaveCurrentPreset();

    // ----- Single and multi -----

    // The edited preset id: child mEditedPart of a host-instrument preset (1, 50, 60) whose children
    // reach that far, else the current preset's id; and the edited part's sub-preset list.
    PresetDataId& GetEditedPresetId();
    std::vector<PresetDataId>& GetEditedPartSubPresets();
    void SetCurrentPresetId(const PresetDataId& id, uint32_t hostInstrument);
    void SetSubPresetName(const std::string& name, uint32_t part, uint32_t subIndex);
    bool CopySingleValues(int fromSingle, int toSingle);
    bool LoadSingleFromPreset(const PresetDataId& id, int sourceSingle, uint32_t targetSingle);

    // ----- Saving and importing -----

    SaveCheckResult CheckSaveInfo(const PresetDataId& id);
    SaveResult SavePresetFileAndUpdatePresetList(const PresetData& preset, uint32_t part, bool keepInstrumentVersions,
                                                 bool selectInList);
    // Saves the presets as user presets of one pack, renaming the pack and presets that collide.
    void AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepInstrumentVersions);
    void MakeUniqueBankName(std::string& pack);
    void MakeUniquePresetName(PresetDataId& id);
    // Exports the presets to a bundle, the entry of the current preset replaced by its current
    // values; every exported preset passes OnPresetExport.
    void CollectPresetsWithCurrentState(ExportResult& result, const std::filesystem::path& bundle,
                                        std::vector<PresetData>& presets);

    // ----- Files -----

    // The browser's presets folder when it exists, else the presets root (PresetFiles.h).
    std::filesystem::path GetPresetsRoot() const;
    ReadResult ReadPresetOfId(const PresetDataId& id);
    bool IsPresetCompatible(const PresetData& preset, int instrument);
    bool PresetFileExists(const PresetDataId& id) const;
    bool TempFolderExists() const;
    // The developer modes from "sounddesignmode.txt" and "validatormode.txt" in `makerFolder`;
    // the first form looks in <program data>/Norvane/.
    static DeveloperModes ReadDeveloperModes();
    static DeveloperModes ReadDeveloperModes(const std::filesystem::path& makerFolder);

    // ----- Loading state -----

    // Set while the undo system reloads a preset, so that the load is not recorded as a new edit.
    bool IsLoadingFromUndo() const { return mLoadingFromUndo; }
    void SetLoadingFromUndo(bool loading) { mLoadingFromUndo = loading; }

    PresetLoader* GetPresetLoader() const { return mAsyncLoader.get(); }
    IPresetParamWrapper* GetParamWrapper() const { return mPresetParamWrapper.get(); }

    // ----- Shared state (members in the order the design fixes) -----

    std::string mBankImageName = "__Bank_Image";

protected:
    std::set<IListener*> mListeners;
    IPresetManagerMessageListener mMessageListener{*this};

public:
    // Folder below which saved presets are written; the plug-in object sets it to the presets root.
    std::filesystem::path mPresetsFolder = "./";

protected:
    std::unique_ptr<PresetBrowserController> mPresetBrowserController;
    std::unique_ptr<PresetLoader> mAsyncLoader;

public:
    PresetData mCurrentPreset;
    bool mModified = false;
    std::filesystem::path mCurrentPresetPath;
    uint32_t mCurrentPart = 0;
    int mEditedPart = 0;

protected:
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;

public:
    // Set by a browser view around a list refresh; the manager itself never reads it.
    bool mRefreshingList = false;
    // While set, saving does not refresh the browser list; each successful save clears it.
    bool mSuppressListRefresh = false;
    PresetDataId mSelectedId;
    uint32_t mSelectedPart = 0;
    int mSelectedSubIndex = -1;

protected:
    bool mClientFlag = false;
    bool mLoadingFromUndo = false;

private:
    std::filesystem::path TempFilePath(const std::string& pack, const std::string& name) const;
    bool WriteTempFile(std::string& path, const PresetData& preset, const std::string& pack);
};

} // namespace Norvane::JuceNorvaneLib
