// FakePresetLoadManager: a preset manager for action tests that keeps the preset-load listeners
// (IPresetLoadNotifier) and tells them of a load when the test calls NotifyPresetLoaded, and
// records the modified marks of the actions (IPresetModifiedMarker). Its preset operations only
// count the selections (SelectPreset).
//
//     FakePresetLoadManager presets;
//     host.mPresetManager = &presets;
//     presets.NotifyPresetLoaded();
//
// Test support only.
#pragma once

#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/actions/PresetLoadNotifier.h"
#include "wrapperlib/src/actions/PresetModifiedMarker.h"

#include <algorithm>
#include <vector>

namespace Norvane::WrapperLib::testing {

class FakePresetLoadManager : public JuceNorvaneLib::IPresetManager, public IPresetLoadNotifier, public IPresetModifiedMarker
{
public:
    void SelectPreset(int32_t, uint32_t, int32_t) override { ++mSelectCount; }
    bool WritePresetToTempFile(std::string&, const JuceNorvaneLib::PresetData&) override { return false; }
    void RemoveTemporaryFolder() override {}

    void AddPresetLoadListener(IPresetLoadListener* listener) override { mListeners.push_back(listener); }
    void RemovePresetLoadListener(IPresetLoadListener* listener) override
    {
        mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
    }

    void NotifyPresetLoaded()
    {
        const std::vector<IPresetLoadListener*> listeners = mListeners;
        for (IPresetLoadListener* listener : listeners)
            listener->OnPresetLoaded();
    }

    struct Mark
    {
        uint32_t mParamId;
        uint32_t mSlot;
        int32_t mSingleId;
    };
    void MarkPresetModified(uint32_t paramId, uint32_t slot, int32_t singleId) override
    {
        mMarks.push_back({paramId, slot, singleId});
    }

    size_t GetListenerCount() const { return mListeners.size(); }
    std::vector<Mark> mMarks;
    int mSelectCount = 0;

private:
    std::vector<IPresetLoadListener*> mListeners;
};

} // namespace Norvane::WrapperLib::testing
