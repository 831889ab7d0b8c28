// IParameterController: what an editor widget binds to, one per bound parameter: the parameter's
// value and description, and the gestures and writes that the widget makes.
//
// The plug-in's implementation combines the parameter model's `GuiParamController` with the
// parameter's descriptor (wrapperlib/src/Params/DescriptorParamController.h); controlled views
// (`DeclarativeUI::IViewControlled`) hold one per parameter id. The destructor unregisters the
// controller from the parameter.
//
// Threading: message thread.
#pragma once

#include "basictools/math/mapping/MappedRange.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

class IParameterController
{
public:
    virtual ~IParameterController() = default;

    // The current value as a float.
    virtual float GetNormalizedValue() const = 0;
    // The value's bytes (a float's own 4 bytes).
    virtual std::span<const uint8_t> GetData() const = 0;
    // The value's bytes as text, cut at the first zero byte; empty for a float.
    virtual std::string GetDataAsString() const = 0;
    // The descriptor's name is not empty.
    virtual bool HasName() const = 0;
    virtual bool IsDiscrete() const = 0;
    virtual size_t GetNbDiscreteValues() const = 0;
    // n = GetNbDiscreteValues: 0 when n < 1, else trunc(n * value) clamped to [0, n - 1].
    virtual int32_t GetDiscreteIndex() const = 0;
    // Discrete: GetDiscreteIndex; else the mapped range's plain value of the current value.
    virtual float GetPlainValue() const = 0;
    virtual bool IsResetable() const = 0;
    virtual float GetDefaultNormalizedValue() const = 0;
    // The engine parameter index the descriptor is bound to (-1 while unbound).
    virtual int32_t GetEngineIndex() const = 0;
    // The descriptor's name.
    virtual std::string GetName() const = 0;
    // The parameter's current name (display name, or a title set later).
    virtual std::string GetParamName() const = 0;
    virtual std::string GetMidiPrefixName() const = 0;
    // The current value as display text (a discrete parameter shows its value name).
    virtual std::string GetValueText() const = 0;
    virtual std::string GetTextDescription() const = 0;
    virtual std::string GetUnit() const = 0;
    virtual std::vector<std::string> GetDiscreteValueNames() const = 0;
    virtual MappingTools::MappedRange GetMappedRange() const = 0;
    virtual bool IsMidiAssignable() const = 0;
    virtual bool IsMappable() const = 0;
    // Host-automatable and mapped at most once.
    virtual bool IsAutomatableSingle() const = 0;
    virtual bool IsParamTransferTarget() const = 0;
    // (flags >> 11) << 8, plus 1 unless flags bit 3 is set with bits 0 and 1 clear.
    virtual uint32_t GetPropertyMask() const = 0;
    virtual bool IsBypass() const = 0;
    // The default value is a data block.
    virtual bool IsDataParam() const = 0;
    // Size of the default value in bytes (4 for a float).
    virtual uint64_t GetDataSize() const = 0;
    virtual bool IsAudioSamplePath() const = 0;
    virtual bool IsAudioSampleObject() const = 0;
    // Gesture around a drag; both return true.
    virtual bool BeginEdit() = 0;
    virtual bool EndEdit() = 0;
    // The user selected the widget (for MIDI learn or mapping assignment); true when the widget
    // is to show itself selected.
    virtual bool Select(bool clearAssignment, bool syncAssignMode) = 0;
    virtual void SetNormalizedValue(float value, bool notifyEditor) = 0;
    virtual void SetData(const void* bytes, uint64_t length, bool notifyEditor) = 0;
    // While MIDI learn is active: whether this parameter is the one selected for assignment.
    virtual bool IsSelectedForMidiLearn() const = 0;
    virtual void ClearSelection() = 0;
    // True while a preset is being loaded.
    virtual bool IsLoading() const = 0;
    // The preset side's three-argument query of the plug-in object.
    virtual bool ForwardToPresetManager(int32_t first, int32_t second, int32_t third) = 0;
};

} // namespace Norvane::JuceNorvaneLib
