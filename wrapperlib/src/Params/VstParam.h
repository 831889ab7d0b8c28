// VstParam: a host-visible parameter: the system's `BaseParameter` and, at the same time, the
// host's `Steinberg::Vst::Parameter`, translating between the host's normalised values and texts
// and the system's plain values and value names.
//
//     auto* param = new VstParam(id, descriptor, &notifier);    // slot 0: owned by the host's
//     parameters.addParameter(param);                            // ParameterContainer
//
// The host parameter info comes from the descriptor: title and short title = the display name
// (at most 127 UTF-16 units), units = the unit (a unit beginning with "s-ms" shows as "s", one
// beginning with "ms-s" as "ms"), step count = max(0, value names - 1), default and current
// normalised value = the descriptor's default float (0 for a data default), flags = the
// descriptor's host flags, unit id 0, precision 4. The parameter keeps its own copy of the
// descriptor's mapped range.
//
// Ownership: a VstParam of slot 0 belongs to the host's parameter container (reference counted);
// those of slots 1 and 2 are stored by value in the slot's parameter list (copyable).
//
// Threading: message thread; the host's text conversions (`toString`, `fromString`) only read and
// may run on any thread. No locking.
#pragma once

#include "basictools/math/mapping/MappedRange.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include "public.sdk/source/vst/vstparameters.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvane::WrapperLib {

// Copies what a parameter's range edit replaces: curve, min, max, both precisions and the flipped
// flag (the plain-units part of the curve comes with it).
void CopyMappedRangeSettings(MappingTools::MappedRange& destination, const MappingTools::MappedRange& source);

// The unit the host is shown: "s-ms..." -> "s", "ms-s..." -> "ms", else the unit itself.
std::string_view GetHostUnit(std::string_view unit);

class VstParam : public Steinberg::Vst::Parameter, public BaseParameter
{
public:
    VstParam(uint32_t id, const ParamDescriptor& descriptor, ParameterNotifier* notifier);
    VstParam(const VstParam& other);
    VstParam& operator=(const VstParam&) = delete;
    ~VstParam() override;

    const MappingTools::MappedRange& GetMappedRange() const { return mMappedRange; }
    void SetMappedRange(const MappingTools::MappedRange& range) { CopyMappedRangeSettings(mMappedRange, range); }
    // The unit, also written (with the host rule above) into the host info.
    void SetUnit(const std::string& unit);

    // ----- ParamInterface -----
    // An empty name becomes "Undefined"; also written into the host title and short title.
    void SetName(const std::string& name) override;
    // Origins 0 and 1 store the value as the host-side normalised value without telling the host;
    // every other origin goes through setNormalized, so the host sees the change.
    void OnValueSet(const ParamValue& value, uint32_t origin) override;

    // ----- Steinberg::Vst::Parameter -----
    // Clamped to [0, 1] (NaN counts as 0); a different value is stored, the SDK change
    // notification sent and true returned.
    bool setNormalized(Steinberg::Vst::ParamValue value) override;
    // Discrete: the value name at toPlain (normalised); else the plain value with 0, 1, 2 or 3
    // decimals for magnitudes >= 100, >= 10, >= 1 and below. At most 127 units, terminated.
    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
    // Continuous: a number (leading blanks allowed, text after it ignored). Discrete: an exact value
    // name (index 0 to step count), else a decimal index from 0 to the step count.
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
    // Discrete with n names: trunc(n * normalised) in [0, n - 1] (0 without names); else the
    // mapped range's forward mapping.
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    // Discrete: trunc(plain) / (n - 1) (0 for fewer than two names); else the inverse mapping.
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

    OBJ_METHODS(VstParam, Parameter)

private:
    MappingTools::MappedRange mMappedRange;
};

} // namespace Norvane::WrapperLib
