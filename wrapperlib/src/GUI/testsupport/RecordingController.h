// RecordingController: a plug-in object for editor-side tests that records the editor services it
// is asked for (keyboard notes, NKS key-colour updates) instead of acting on parameters.
//
// Owned through ControllerPtr (the plug-in object is reference counted: the last release deletes
// it). The host name decides what IsStandaloneHost answers.
#pragma once

#include "wrapperlib/src/VST3/BaseController.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Norvane::WrapperLib::testing {

struct KeyboardNoteCall
{
    int32_t noteOffset;
    bool on;
    bool force;

    bool operator==(const KeyboardNoteCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const KeyboardNoteCall& call)
{
    return out << "{" << call.noteOffset << (call.on ? ", on" : ", off") << (call.force ? ", forced}" : "}");
}

class RecordingController : public BaseController
{
public:
    explicit RecordingController(std::string hostName) { mHostName = std::move(hostName); }

    void PlayKeyboardNote(int32_t noteOffset, bool on, bool force) override
    {
        mNoteCalls.push_back({noteOffset, on, force});
    }
    void UpdateNKSKeyColors(int32_t paramId) override { mColourUpdates.push_back(paramId); }

    std::vector<KeyboardNoteCall> mNoteCalls;
    std::vector<int32_t> mColourUpdates;
};

struct ReleaseController
{
    void operator()(BaseController* controller) const { controller->release(); }
};
using ControllerPtr = std::unique_ptr<RecordingController, ReleaseController>;

// A plug-in object as the standalone application hosts it, or as another host does.
inline ControllerPtr MakeRecordingController(std::string hostName = "Standalone Norvane")
{
    return ControllerPtr(new RecordingController(std::move(hostName)));
}

} // namespace Norvane::WrapperLib::testing
