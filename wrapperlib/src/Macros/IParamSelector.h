// IParamSelector: what the mapping manager needs of an editor parameter selector (the component
// that shows which destination a mapping source drives): its text, a repaint, named integer
// signals ("SetParamDefined", ...), the mapping index it shows, and two display flags.
//
// The editor's parameter selector implements it; the mapping manager keeps raw pointers per
// source in its slot states and the selector unregisters itself before it dies.
//
// Threading: message thread.
#pragma once

#include <cstdint>
#include <string>

namespace Norvane::WrapperLib {

class IParamSelector
{
public:
    virtual ~IParamSelector() = default;

    virtual void SetText(const std::string& text) = 0;
    virtual void Repaint() = 0;
    // Emits the named signal with an integer argument.
    virtual void SendIntSignal(const std::string& name, int32_t value) = 0;
    // The mapping entry (n-th destination of its source) that the selector shows.
    virtual uint32_t GetMappingIndex() const = 0;
    // Whether the shown destination name carries the slot prefix.
    virtual void SetShowPrefix(bool show) = 0;
    virtual bool ShowsPrefix() const = 0;
    virtual void SetClickable(bool clickable) = 0;
    // Whether the layout made the selector clickable when it was built.
    virtual bool WasBuiltClickable() const = 0;
    // Whether the selector currently shows a destination.
    virtual bool ShowsDestination() const = 0;
};

} // namespace Norvane::WrapperLib
