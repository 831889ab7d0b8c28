// The characters allowed in names (NameCharacters) and the further characters allowed in other
// text (TextExtraCharacters). The plug-in module limits text fields with the same two sets; no
// engine code reads them. Built at module load with the other engine tables.
#pragma once

#include "engine/tables/ModuleTable.h"

#include <string>
#include <string_view>

namespace Norvane {

extern engine::ModuleTable<std::string> NameCharacters;
extern engine::ModuleTable<std::string> TextExtraCharacters;

namespace detail {
inline constexpr std::string_view NameCharacterText =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
inline constexpr std::string_view TextExtraCharacterText = "+,;:!?=<>#/\\\"";
} // namespace detail

} // namespace Norvane
