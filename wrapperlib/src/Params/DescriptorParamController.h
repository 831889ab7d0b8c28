// DescriptorParamController: the parameter controller that a widget binds to, built from a
// `GuiParamController` (the listener with its own origin) and the parameter's descriptor. It
// implements every `IParameterController` operation through the parameter manager: values through
// `GetParamInterface`, descriptions through `GetDescriptor` (read on each call, so range, unit and
// title edits show at once), writes with the controller's own origin.
//
// The editor's concrete controller derives from it and supplies `OnValueChanged` (update the view)
// and, when its view has them, the hooks below.
//
// Threading: message thread.
#pragma once

#include "jucenorvanelib/src/DeclarativeUI/IParameterController.h"
#include "wrapperlib/src/Params/GuiParamController.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {

class ParamInterface;

class DescriptorParamController : public GuiParamController, public JuceNorvaneLib::IParameterController
{
public:
    DescriptorParamController(IParamManager& manager, uint32_t paramId, void* data);

    const ParamDescriptor& GetDescriptor() const;

    // ----- IParameterController -----
    float GetNormalizedValue() const override;
    std::span<const uint8_t> GetData() const override;
    std::string GetDataAsString() const override;
    bool HasName() const override;
    bool IsDiscrete() const override;
    size_t GetNbDiscreteValues() const override;
    int32_t GetDiscreteIndex() const override;
    float GetPlainValue() const override;
    bool IsResetable() const override;
    float GetDefaultNormalizedValue() const override;
    int32_t GetEngineIndex() const override;
    std::string GetName() const override;
    std::string GetParamName() const override;
    std::string GetMidiPrefixName() const override;
    // FormatParamValueText of the descriptor, with the unit.
    std::string GetValueText() const override;
    std::string GetTextDescription() const override;
    std::string GetUnit() const override;
    std::vector<std::string> GetDiscreteValueNames() const override;
    MappingTools::MappedRange GetMappedRange() const override;
    bool IsMidiAssignable() const override;
    bool IsMappable() const override;
    bool IsAutomatableSingle() const override;
    bool IsParamTransferTarget() const override;
    uint32_t GetPropertyMask() const override;
    bool IsBypass() const override;
    bool IsDataParam() const override;
    uint64_t GetDataSize() const override;
    bool IsAudioSamplePath() const override;
    bool IsAudioSampleObject() const override;
    bool BeginEdit() override;
    bool EndEdit() override;
    // Reads "MapAssignModeOn" (optional reserved 12 of slot 0): map-assign mode is on when its
    // float is above 0. With a substitute parameter in map-assign mode: false and nothing else.
    // Otherwise SetLastSelectedParameterId (substitute or own id, flags). While MIDI learn is
    // active: true unless this is "MIDI Assign" (reserved internal 2 of slot 0); else true only
    // for an automatable parameter mapped at most once, in map-assign mode.
    bool Select(bool clearAssignment, bool syncAssignMode) override;
    // Logs "Gui change to <v> - update value for parameter <name> id:<id>" ("gui", info), writes
    // the value with the own origin and, when asked, tells the editor listener and the view.
    void SetNormalizedValue(float value, bool notifyEditor) override;
    void SetData(const void* bytes, uint64_t length, bool notifyEditor) override;
    bool IsSelectedForMidiLearn() const override;
    void ClearSelection() override;
    bool IsLoading() const override;
    bool ForwardToPresetManager(int32_t first, int32_t second, int32_t third) override;

protected:
    // The parameter the bound view selects instead of this one, if any.
    virtual std::optional<uint32_t> GetSubstituteParamId() const { return std::nullopt; }
    // The bound view is told of a value this controller wrote with notifyEditor set.
    virtual void OnEditorValueSet() {}

private:
    const ParamInterface& GetParam() const;
};

} // namespace Norvane::WrapperLib
