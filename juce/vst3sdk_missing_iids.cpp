// JUCE's copy of the VST3 SDK has no public.sdk/source/common/commoniids.cpp, so nothing defines
// the IIDs of the GUI interfaces (linking EditController fails on Steinberg::IPlugView::iid).
// They are defined here, as JUCE itself does in juce_VST3Headers.h.
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace Steinberg {
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPlugViewContentScaleSupport)
DEF_CLASS_IID(Linux::IRunLoop)
DEF_CLASS_IID(Linux::IEventHandler)
DEF_CLASS_IID(Linux::ITimerHandler)
} // namespace Steinberg
