// PresetLoadNotifier: how the actions that re-apply settings after every preset load (the reset on
// load, the local preset reseter) hear that a preset has been loaded.
//
// The preset manager sends `OnPresetLoaded` on the message thread once a preset has been applied
// to the parameters (while the plug-in object's preset-loading flag is still set, or while a saved
// state is being restored). A preset manager offers the registration by also implementing
// IPresetLoadNotifier; `FindPresetLoadNotifier` gives the host's one, or null.
//
//     if (IPresetLoadNotifier* notifier = FindPresetLoadNotifier(host))
//         notifier->AddPresetLoadListener(this);      // and RemovePresetLoadListener when destroyed
//
// Threading: message thread, or the thread that reads an actions file for the registrations.
#pragma once

namespace Norvane::WrapperLib {

class IParamActionHost;

class IPresetLoadListener
{
public:
    virtual ~IPresetLoadListener() = default;
    virtual void OnPresetLoaded() = 0;
};

class IPresetLoadNotifier
{
public:
    virtual ~IPresetLoadNotifier() = default;
    virtual void AddPresetLoadListener(IPresetLoadListener* listener) = 0;
    virtual void RemovePresetLoadListener(IPresetLoadListener* listener) = 0;
};

// The host's preset manager as a notifier; null without a preset manager or when it offers none.
IPresetLoadNotifier* FindPresetLoadNotifier(IParamActionHost& host);

} // namespace Norvane::WrapperLib
