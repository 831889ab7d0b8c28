// MidiConfigManager: the MIDI configuration manager of a plug-in instance: the assignments of MIDI
// controllers to parameters and MIDI learn. The plug-in object derives from it (through
// `IMidiAssignmentManager`); the mapping manager keeps a pointer to it.
//
// This first version holds only what the parameter model asks of it; the configurations, their
// files and the takeover modes join it later.
//
// Threading: message thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Norvane::JuceNorvaneLib {

class MidiConfigManager
{
public:
    // (channel, controller)
    using ControllerAssignment = std::pair<int32_t, int32_t>;

    MidiConfigManager() = default;
    virtual ~MidiConfigManager() = default;

    // The (channel, controller) pairs assigned to the parameter in the current configuration.
    virtual std::vector<ControllerAssignment> GetControllersForParam(uint32_t paramId) const
    {
        (void)paramId;
        return {};
    }
};

} // namespace Norvane::JuceNorvaneLib
