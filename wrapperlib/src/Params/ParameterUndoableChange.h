// ParameterUndoableChange: one parameter edit in the undo history: the id, the value before and
// the value after the edit.
//
// The plug-in object records one per undoable edit; later edits of the same parameter inside the
// same transaction merge into it (the first before value stays, the after value follows), so a
// knob drag is one change, and one that returns to its start value has no effect and is removed.
// Undo and redo write the value back through the parameter manager as a whole gesture with origin
// 2 (kOriginBookkeeping), which the plug-in object never records, and mark the current preset
// modified when there is a preset manager.
//
// Name: "<parameter name> : <before> > <after>", each value as a value name (discrete), with three
// decimals (internal parameter) or as the host shows it followed by the unit; a data value gives
// "<parameter name> modified".
//
// Threading: message thread.
#pragma once

#include "wrapperlib/src/Params/ParamValue.h"
#include "wrapperlib/src/Params/UndoableChange.h"

#include <cstdint>
#include <string>

namespace Norvane::JuceNorvaneLib {
class IPresetManager;
}

namespace Norvane::WrapperLib {

class IParamManager;

class ParameterUndoableChange : public UndoableChange
{
public:
    // `presetManager` may be null (nothing is marked modified).
    ParameterUndoableChange(uint32_t paramId, ParamValue before, ParamValue after, IParamManager& params,
                            JuceNorvaneLib::IPresetManager* presetManager);

    uint32_t GetParamId() const { return mParamId; }
    const ParamValue& GetBefore() const { return mBefore; }
    const ParamValue& GetAfter() const { return mAfter; }

    bool Redo() override;
    bool Undo() override;
    // Takes over a parameter change of the same id: its after value becomes this one's.
    bool MergeWith(const UndoableChange& other) override;
    bool HasNoEffect() const override;

private:
    void Apply(const ParamValue& value);
    void UpdateName();
    std::string ValueText(const ParamValue& value) const;

    uint32_t mParamId;
    ParamValue mBefore;
    ParamValue mAfter;
    IParamManager& mParams;
    JuceNorvaneLib::IPresetManager* mPresetManager;
};

} // namespace Norvane::WrapperLib
