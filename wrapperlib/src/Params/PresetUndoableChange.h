// PresetUndoableChange: a preset load in the undo history, holding the whole state before and after
// the load.
//
// The plug-in object records one after every preset load it makes while recording is allowed (with
// recording disabled during the load itself). Undo and redo reload the before or after state
// through a temporary preset file and the preset browser controller, with the preset manager's
// undo-load flag set meanwhile. An undo walk that crosses a preset load skips every later
// transaction (the load replaced all their values anyway) and a redo walk skips to the last load.
//
// Name, when none is given: "Preset Load : <after preset's name>" for a whole preset (slot 0), or
// "Preset Load (Part <n>) : <name of the preset in slot n of the after preset>".
//
// Undo and redo throw std::runtime_error "The preset Browser Controller hasn't been created yet"
// when the editor's browser has not created it, and a std::runtime_error when the temporary preset
// file cannot be written (the walk then stops at this change); the undo-load flag is cleared and
// the temporary folder removed on every exit.
//
// Threading: message thread.
#pragma once

#include "jucenorvanelib/src/Preset/PresetData.h"
#include "wrapperlib/src/Params/UndoableChange.h"

#include <cstdint>
#include <string>

namespace Norvane::JuceNorvaneLib {
class IPresetManager;
}

namespace Norvane::WrapperLib {

class PresetUndoableChange : public UndoableChange
{
public:
    // `modifiedBefore`: the preset manager's modified flag when the load began; `modifiedAfter`:
    // whether a redo marks the preset modified. `slot` 0 for a whole preset, n >= 1 when the load
    // replaced slot n. The browser texts are kept with the record, not used by undo or redo.
    PresetUndoableChange(JuceNorvaneLib::IPresetManager& presetManager, bool modifiedBefore,
                         JuceNorvaneLib::PresetData before, JuceNorvaneLib::PresetData after, int32_t slot,
                         std::string browserTextBefore, std::string browserTextAfter, std::string name,
                         bool modifiedAfter);

    bool Redo() override;
    bool Undo() override;

    const JuceNorvaneLib::PresetData& GetBefore() const { return mBefore; }
    const JuceNorvaneLib::PresetData& GetAfter() const { return mAfter; }
    int32_t GetSlot() const { return mSlot; }
    const std::string& GetBrowserTextBefore() const { return mBrowserTextBefore; }
    const std::string& GetBrowserTextAfter() const { return mBrowserTextAfter; }

private:
    bool Load(const JuceNorvaneLib::PresetData& preset, bool markModified);

    JuceNorvaneLib::IPresetManager& mPresetManager;
    JuceNorvaneLib::PresetData mBefore;
    JuceNorvaneLib::PresetData mAfter;
    bool mModifiedBefore;
    bool mModifiedAfter;
    int32_t mSlot;
    std::string mBrowserTextBefore;
    std::string mBrowserTextAfter;
};

} // namespace Norvane::WrapperLib
