// FakePresetLoadManager: a preset manager for action tests that keeps the preset-load listeners
// (IPresetLoadNotifier) and tells them of a load when the test calls NotifyPresetLoaded. Its
// preset operations only count the modified marks (SelectPreset).
//
//     FakePresetLoadManager presets;
//     host.mPresetManager = &presets;
//     presets.NotifyPresetLoaded();
//
// Test support only.
#pragma once

#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/actions/PresetLoadNotifier.h"

#include <algorithm>
#include <vector>

namespace Norvane::WrapperLib::testing {

class FakePresetLoadManager : public JuceNorvaneLib::IPresetManager, public IPresetLoadNotifier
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

    size_t GetListenerCount() const { return mListeners.size(); }
    int mSelectCount = 0;

private:
    std::vector<IPresetLoadListener*> mListeners;
};

} // namespace Norvane::WrapperLib::testing
