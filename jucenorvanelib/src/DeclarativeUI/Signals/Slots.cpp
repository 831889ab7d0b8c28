#include "jucenorvanelib/src/DeclarativeUI/Signals/Slots.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"

#include <algorithm>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

Slots::Slots() : mEntries(kRegistryInitialBuckets) {}

// The connections made to these slots call copies of their functions, which usually refer to the
// owner: break them before the owner is gone.
Slots::~Slots()
{
    for (boost::signals2::connection& connection : mIncoming)
        connection.disconnect();
}

void Slots::Insert(std::string_view name, SignalType type, boost::any&& value)
{
    if (mEntries.find(name) != mEntries.end())
    {
        CLog::Log("internal", CLog::Warning, "[RegisterSlot] slot is registered for the second time : ", name);
        return;
    }
    RegistryEntry entry{std::string(name), type, std::move(value)};
    mEntries.emplace(entry.name, std::move(entry));
}

void Slots::TrackIncoming(const boost::signals2::connection& connection)
{
    std::erase_if(mIncoming, [](const boost::signals2::connection& c) { return !c.connected(); });
    mIncoming.push_back(connection);
}

bool Slots::GetSlot(const std::string& name, RegistryEntry& out)
{
    if (const auto found = mEntries.find(name); found != mEntries.end())
    {
        out = found->second;
        return true;
    }
    if (!RegisterSlotImpl(name))
    {
        NORVANE_LOG_LOC("internal", CLog::Warning, "this slot has not been created: ", name);
        return false;
    }
    if (const auto found = mEntries.find(name); found != mEntries.end())
    {
        out = found->second;
        return true;
    }
    NORVANE_LOG_LOC("internal", CLog::Error, "SHOULD NEVER HAPPEN - this slot is not registered: ", name);
    return false;
}

SignalType Slots::GetSlotType(const std::string& name)
{
    RegistryEntry entry;
    if (!GetSlot(name, entry))
        NORVANE_THROW("this slot is not registered: " + name);
    return entry.type;
}

bool Slots::RegisterSlotImpl(const std::string&)
{
    return false;
}

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
