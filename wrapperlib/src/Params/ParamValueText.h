// Display texts of parameter values, shared by the descriptors, the parameter objects and the
// hardware-controller screens.
//
//     FormatFloatValue(0.5f, -1)                 -> "0.500"  (automatic precision)
//     FormatValue(range, 1.5f, kFormatCombined)  -> "1.5" for precision 1 and fine precision 3
//     FormatParamValueText(desc, value, true)    -> "440 Hz", or the item name of a listed value
//     FormatParamValueText(manager, id, value, true)   the same, descriptor by id
//
// Numbers are printed in the C locale whatever the process locale is. Stateless and thread-safe;
// they return std::string, so not for the audio thread.
#pragma once

#include "basictools/math/mapping/MappedRange.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/Params/ParamValue.h"

#include <cstdint>
#include <string>

namespace Norvane::WrapperLib {

class IParamManager;

// The decimals of automatic precision (a negative precision) for a value of this magnitude:
// below 0.0005 -> 2, below 1 -> 3, below 10 -> 2, below 100 -> 1, else 0.
int32_t GetAutomaticPrecision(float value);

// The value rounded in float to `precision` decimals (automatic when negative) and printed with
// that many decimals ("%.*f"); a rounded magnitude below the float epsilon prints as an unsigned
// zero. Empty when the text does not fit in 64 characters.
std::string FormatFloatValue(float value, int32_t precision);

// Modes of FormatValue.
enum MappedValueFormat : int32_t
{
    kFormatPrecision = 0,      // the range's precision
    kFormatFinePrecision = 1,  // the range's fine precision
    kFormatCombined = 2,       // fine precision, with the trailing zeros beyond the precision cut
};

// A plain value with the precisions of a parameter's mapped range. A mode other than 1 and 2
// formats like mode 0.
std::string FormatValue(const MappingTools::MappedRange& range, float plainValue, int32_t mode);

// The display text of a parameter value: the item name of a listed parameter (item chosen by the
// discrete rule), else the plain value (the range's MapForward) with the range's precision; with
// `unitWanted` and a unit, " " + unit is appended.
std::string FormatParamValueText(const ParamDescriptor& descriptor, const ParamValue& value, bool unitWanted);
// The same for a parameter id, with the descriptor the manager gives for it (the hardware
// controller screens' texts).
std::string FormatParamValueText(const IParamManager& manager, uint32_t paramId, const ParamValue& value,
                                 bool unitWanted);

} // namespace Norvane::WrapperLib
