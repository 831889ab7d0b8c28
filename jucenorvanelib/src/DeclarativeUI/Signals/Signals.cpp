#include "jucenorvanelib/src/DeclarativeUI/Signals/Signals.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

Signals::Signals() : mEntries(kRegistryInitialBuckets) {}

// The records are plain handles: dropping them leaves the connections as they are.
Signals::~Signals() = default;

bool Signals::WarnIfRegistered(std::string_view name) const
{
    if (mEntries.find(name) == mEntries.end())
        return false;
    CLog::Log("internal", CLog::Warning, "[RegisterSignal] signal is registered for the second time : ", name);
    return true;
}

void Signals::InsertNew(std::string_view name, SignalType type, boost::any&& value)
{
    RegistryEntry entry{std::string(name), type, std::move(value)};
    mEntries.emplace(entry.name, std::move(entry));
}

bool Signals::GetSignal(const std::string& name, RegistryEntry& out)
{
    if (const auto found = mEntries.find(name); found != mEntries.end())
    {
        out = found->second;
        return true;
    }
    if (!RegisterSignalImpl(name))
    {
        NORVANE_LOG_LOC("internal", CLog::Warning, "this signal has not been created: ", name);
        return false;
    }
    if (const auto found = mEntries.find(name); found != mEntries.end())
    {
        out = found->second;
        return true;
    }
    NORVANE_LOG_LOC("internal", CLog::Error, "SHOULD NEVER HAPPEN - this signal is not registered: ", name);
    return false;
}

SignalType Signals::GetSignalType(const std::string& name)
{
    RegistryEntry entry;
    if (!GetSignal(name, entry))
        NORVANE_THROW("this signal is not registered: " + name);
    return entry.type;
}

bool Signals::RegisterSignalImpl(const std::string&)
{
    return false;
}

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
