#include "jucenorvanelib/src/DeclarativeUI/SShared.h"

#include "basictools/stlutils/CException.h"

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

Signals* SShared::FindSignals(const std::string& name)
{
    NORVANE_THROW("'" + name + "' not found in components and actions.");
}

Slots* SShared::FindSlots(const std::string& name)
{
    NORVANE_THROW("'" + name + "' not found in components and actions.");
}

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
