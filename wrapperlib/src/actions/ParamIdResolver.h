// ParamIdResolver: turns the parameter names of an actions file into global parameter ids for one
// slot: slot * 1000000 + the parameter's index among the descriptors of the slot's instrument
// (bit 31 set for an internal parameter, so an internal id is negative as int32_t), or -1 when the
// instrument has no parameter of that name or no descriptors at all.
//
//     ParamIdResolver resolve(slot, instrumentId);
//     const int32_t id = resolve("Cutoff");
//
// The instrument is the one the slot holds when the file is read (the one being installed while a
// new parameter set is built). Threading: the thread that reads the actions file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Norvane::WrapperLib {

// What every action's `Create` takes to resolve names (a ParamIdResolver, or a test's lambda).
using ParamIdResolverFunction = std::function<int32_t(const std::string&)>;

class ParamIdResolver
{
public:
    ParamIdResolver(uint32_t slot, int32_t instrumentId);

    int32_t operator()(const std::string& name) const;

private:
    uint32_t mSlot;
    int32_t mInstrumentId;
};

} // namespace Norvane::WrapperLib
