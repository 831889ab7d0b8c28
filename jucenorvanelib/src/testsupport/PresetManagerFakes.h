// Test doubles of the preset manager's neighbours: a browser controller that records its calls and
// answers from sets of known names, a parameter wrapper over a small table of live parameters, and
// a preset manager that installs both and records the undo and loading calls.
// Test support only; never linked into a module.
#pragma once

#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/Preset/IPresetParamWrapper.h"
#include "jucenorvanelib/src/PresetBrowser/PresetBrowserController.h"
#include "jucenorvanelib/src/PresetBrowser/PresetLoader.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::testing {

using JuceNorvaneLib::IPresetManager;
using JuceNorvaneLib::IPresetParamWrapper;
using JuceNorvaneLib::PresetBrowserController;
using JuceNorvaneLib::PresetData;
using JuceNorvaneLib::PresetDataId;

class FakeBrowserController : public PresetBrowserController
{
public:
    bool LoadPresetFromPath(int, int, const std::string&, int, bool) override { return false; }

    void AddPresetToDatabase(const PresetDataId& id, const std::string& path, int, bool) override
    {
        mAdded.emplace_back(id, path);
    }
    void RefreshPresetList(bool, bool selectCurrent) override
    {
        ++mRefreshes;
        mLastSelectCurrent = selectCurrent;
    }
    void UpdateSmartFilledControllers(bool refilter) override { mFilterUpdates.push_back(refilter); }
    // A preset is "in the bank" when its name and pack are in mPresetsInBanks (instrument ignored).
    bool CountPresetsInBank(const PresetDataId& id, bool compareFactory) override
    {
        mCountCalls.push_back(compareFactory);
        return mPresetsInBanks.count({id.mPack, id.mName}) != 0;
    }
    std::string FindPresetPath(const PresetDataId& id, bool) override
    {
        const auto found = mPaths.find(id.mName);
        return found == mPaths.end() ? std::string() : found->second;
    }
    bool GetPresetPathByName(const std::string& name) override { return mPresetNames.count(name) != 0; }
    bool PackExists(const std::string& name) override { return mPacks.count(name) != 0; }
    void OnPresetLoaded() override { ++mLoadedHooks; }
    void OnPresetLoadFinished(bool partLoad) override { mLoadFinished.push_back(partLoad); }
    void UpdateTimeLastOpen(const std::string& path) override { mOpened.push_back(path); }
    std::string GetCurrentPlaylistPresetPath() override { return mPlaylistPath; }

    std::vector<std::pair<PresetDataId, std::string>> mAdded;
    int mRefreshes = 0;
    bool mLastSelectCurrent = false;
    std::vector<bool> mFilterUpdates;
    std::vector<bool> mCountCalls;
    std::set<std::pair<std::string, std::string>> mPresetsInBanks;
    std::map<std::string, std::string> mPaths;
    std::set<std::string> mPresetNames;
    std::set<std::string> mPacks;
    int mLoadedHooks = 0;
    std::vector<bool> mLoadFinished;
    std::vector<std::string> mOpened;
    std::string mPlaylistPath;
};

// Live parameters: id -> {name, single, value}. Part 0 lists every parameter; part n those whose
// name begins with "_Slot" + n + "_".
class FakeParamWrapper : public IPresetParamWrapper
{
public:
    struct Param
    {
        std::string name;
        int single = 0;
        float value = 0.0f;
    };

    using IPresetParamWrapper::IPresetParamWrapper;

    void SelectStateParams() override { mSelections.push_back("state"); }
    void SelectPresetParamsForLoad() override { mSelections.push_back("load"); }
    void SelectPresetParamsForSave() override { mSelections.push_back("save"); }
    void SelectPresetParamsThroughManager() override { mSelections.push_back("manager"); }
    void ConvertVersionedParam(PresetData&, uint32_t, int) override { ++mConversions; }
    void ApplyParam(PresetData& preset, uint32_t paramId, int set) override
    {
        Param& param = mParams.at(paramId);
        const auto found = preset.mFloatParams.find(param.name);
        if (found != preset.mFloatParams.end())
            param.value = found->second;
        mApplied.emplace_back(paramId, set);
    }
    void ReadParam(PresetData& preset, uint32_t paramId, int) override
    {
        const Param& param = mParams.at(paramId);
        preset.mFloatParams[param.name] = param.value;
    }
    void GetParamDisplayName(std::string& out, uint32_t paramId) override
    {
        out = mParams.at(paramId).name + " (display)";
    }
    void GetParamName(std::string& out, uint32_t paramId) override { out = mParams.at(paramId).name; }
    int GetParamSingleId(uint32_t paramId) override { return mParams.at(paramId).single; }
    void GetParamIds(std::vector<uint32_t>& out, uint32_t part, int) override
    {
        out.clear();
        const std::string prefix = "_Slot" + std::to_string(part) + "_";
        for (const auto& [id, param] : mParams)
            if (part == 0 || param.name.rfind(prefix, 0) == 0)
                out.push_back(id);
    }

    std::map<uint32_t, Param> mParams;
    std::vector<std::string> mSelections;
    std::vector<std::pair<uint32_t, int>> mApplied;
    int mConversions = 0;
};

class TestPresetManager : public IPresetManager
{
public:
    TestPresetManager() : IPresetManager(nullptr)
    {
        auto wrapper = std::make_unique<FakeParamWrapper>(this);
        mWrapper = wrapper.get();
        mPresetParamWrapper = std::move(wrapper);
        mAsyncLoader = std::make_unique<JuceNorvaneLib::PresetLoader>(this);
    }

    void InstallBrowser(const std::string& presetsFolder)
    {
        auto browser = std::make_unique<FakeBrowserController>();
        browser->mPresetsFolder = presetsFolder;
        mBrowser = browser.get();
        SetPresetBrowserController(std::move(browser));
    }
    void RemoveWrapper()
    {
        mPresetParamWrapper.reset();
        mWrapper = nullptr;
    }

    void RemoveTemporaryFolder() override {}
    bool IsSoundDesignMode() override { return mSoundDesignMode; }
    JuceNorvaneLib::IUndoSystem* GetUndoSystem() override { return mUndo; }
    void BeginPresetUndoStep(int part) override { mUndoCalls.push_back("begin " + std::to_string(part)); }
    void EndPresetUndoStep() override { mUndoCalls.push_back("end"); }
    void CancelPresetUndoStep() override { mUndoCalls.push_back("cancel"); }
    void SetPresetLoading(bool loading, uint32_t part) override
    {
        mLoadingCalls.push_back((loading ? "on " : "off ") + std::to_string(part));
    }
    void UpdatePresetModeParam(uint32_t part) override { mModeParamUpdates.push_back(part); }
    void OnPresetExport(PresetData& preset, std::vector<JuceNorvaneLib::FileToExport>&, int flag) override
    {
        mExported.push_back(preset.mId.mName + " " + std::to_string(flag));
    }

    FakeParamWrapper* mWrapper = nullptr;
    FakeBrowserController* mBrowser = nullptr;
    bool mSoundDesignMode = false;
    JuceNorvaneLib::IUndoSystem* mUndo = nullptr;
    std::vector<std::string> mUndoCalls;
    std::vector<std::string> mLoadingCalls;
    std::vector<uint32_t> mModeParamUpdates;
    std::vector<std::string> mExported;
};

// Records every notification.
class RecordingPresetListener : public IPresetManager::IListener
{
public:
    void OnPresetChanged() override { ++mChanged; }
    void OnPresetSelected(const PresetDataId& id, uint32_t part, int subIndex) override
    {
        mSelected.push_back({id.mName, part, subIndex});
    }

    struct Selection
    {
        std::string name;
        uint32_t part = 0;
        int subIndex = 0;
    };
    int mChanged = 0;
    std::vector<Selection> mSelected;
};

} // namespace Norvane::testing
