// BaseController: the units and program lists the host sees - a root unit and, when the
// instrument has the program-change parameters, one unit per MIDI channel with a list of 128
// programs, the channel's program-change parameter in its unit.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/log/CLog.h"

#include "pluginterfaces/base/ustring.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <string>

namespace Norvane::WrapperLib {

using namespace Steinberg;

namespace {

constexpr int32 kMidiChannelCount = 16;
constexpr int32 kProgramCount = 128;
// "VST_ProgramChange_0" in the reserved VST parameter table.
constexpr size_t kProgramChangeReservedIndex = 3;

void ToString128(const std::string& text, Vst::String128 out)
{
    UString(out, 128).fromAscii(text.c_str());
}

} // namespace

void BaseController::BuildProgramLists()
{
    // A wrapper's second initialize builds them anew.
    for (const auto& list : programLists)
        if (list)
            list->removeDependent(this);
    ClearUnitsAndProgramLists();
    programIndexMap.clear();

    Vst::String128 name = {};
    ToString128("Root", name);
    addUnit(new Vst::Unit(name, Vst::kRootUnitId, Vst::kNoParentUnitId, Vst::kNoProgramListId));

    const std::optional<uint32_t> programChange = GetReservedVstParamId(kProgramChangeReservedIndex, 0);
    if (!programChange.has_value())
        return;
    for (int32 channel = 1; channel <= kMidiChannelCount; ++channel)
    {
        const Vst::ProgramListID listId = channel - 1;
        ToString128("Program Ch" + std::to_string(channel), name);
        addUnit(new Vst::Unit(name, channel, Vst::kRootUnitId, listId));
        if (Vst::Parameter* param = parameters.getParameter(*programChange + static_cast<uint32_t>(channel - 1)))
            param->getInfo().unitId = channel;

        ToString128("ProgramList Ch" + std::to_string(channel), name);
        auto* list = new Vst::ProgramList(name, listId, channel);
        addProgramList(list);
        for (int32 program = 1; program <= kProgramCount; ++program)
        {
            ToString128("ProgramChange " + std::to_string(program), name);
            list->addProgram(name);
        }
    }
    // The units of the parameter groups join with the NKS groups.
}

tresult PLUGIN_API BaseController::getUnitByBus(Vst::MediaType type, Vst::BusDirection dir, int32 busIndex,
                                                int32 channel, Vst::UnitID& unitId)
{
    if (type == Vst::kEvent && dir == Vst::kInput && busIndex == 0 && channel >= 0 && channel < kMidiChannelCount)
    {
        unitId = channel + 1;
        return kResultOk;
    }
    return kResultFalse;
}

void BaseController::SetSlotActive(int32_t part, int32_t active)
{
    // "SlotActive1" of the optional reserved table; its successors follow with consecutive ids.
    const std::optional<uint32_t> first = GetOptionalReservedParamId(2, 0);
    if (!first.has_value() || part < 1)
        return;
    CLog::Log("audio_engine", CLog::Notice, "[Controller] set param SlotActive to ", active, " on slot ", part);
    SetParamValue(2, *first + static_cast<uint32_t>(part - 1), ParamValue(active != 0 ? 1.0f : 0.0f));
}

} // namespace Norvane::WrapperLib
