#include "engine/tables/NameCharacters.h"

namespace Norvane {

engine::ModuleTable<std::string> NameCharacters;
engine::ModuleTable<std::string> TextExtraCharacters;

} // namespace Norvane
