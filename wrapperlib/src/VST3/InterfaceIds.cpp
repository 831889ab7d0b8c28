// Definitions of the identifiers of the interfaces declared in this folder (DECLARE_CLASS_IID in
// the headers declares them, this file defines each once).
#include "wrapperlib/src/VST3/IPluginCompatibility.h"
#include "wrapperlib/src/VST3/NKSInterfaces.h"

namespace Steinberg {
DEF_CLASS_IID(IPluginCompatibility)
} // namespace Steinberg

namespace nks {
DEF_CLASS_IID(INKSMetadataPlugin)
DEF_CLASS_IID(INKS1Plugin)
} // namespace nks
