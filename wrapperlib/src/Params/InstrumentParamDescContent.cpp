// InstrumentParamDesc: the data that only the content loader writes (mapping tables).
#include "wrapperlib/src/Params/InstrumentParamDesc.h"

#include "basictools/stlutils/CException.h"

namespace Norvane::WrapperLib {

const MappingTools::TablePotardMapping& InstrumentParamDesc::AddCustomMapping(
    const std::string& name, std::unique_ptr<MappingTools::TablePotardMapping> table)
{
    const auto [entry, added] = mCustomMappings.try_emplace(name, std::move(table));
    if (!added)
        NORVANE_THROW("Custom mapping '" + name + "' already defined");
    return *entry->second;
}

const MappingTools::TablePotardMapping* InstrumentParamDesc::FindCustomMapping(const std::string& name) const
{
    const auto found = mCustomMappings.find(name);
    return found == mCustomMappings.end() ? nullptr : found->second.get();
}

} // namespace Norvane::WrapperLib
