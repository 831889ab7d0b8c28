// BaseControllerInitFirst: the first base of every plug-in object, constructed before anything
// else in it and destroyed last.
//
// It counts the live plug-in objects of the process for the JUCE side of the module: the first one
// creates JUCE's message manager (which makes the constructing thread, the host's main thread, the
// module's JUCE message thread); when the last one goes, JUCE's deleted-at-shutdown objects and
// then the message manager are deleted, so that a module that stays loaded starts clean with its
// next object.
//
// Threading: the host's main thread (construction and destruction of plug-in objects).
#pragma once

namespace Norvane::WrapperLib {

class BaseControllerInitFirst
{
public:
    BaseControllerInitFirst();
    ~BaseControllerInitFirst();
    BaseControllerInitFirst(const BaseControllerInitFirst&) = delete;
    BaseControllerInitFirst& operator=(const BaseControllerInitFirst&) = delete;

    // Number of live first bases in the process.
    static int GetLiveCount();
};

} // namespace Norvane::WrapperLib
