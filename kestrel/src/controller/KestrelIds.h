// The product's identities in the VST3 world: the two factory classes, the product's VST2
// identity (whose projects the VST3 audio class replaces) and the texts hosts show.
//
// Class ids are declared from their four 32-bit words so that their text (what hosts print and
// store in projects, and what the compatibility JSON names) is the same on every platform: the
// audio class prints as 4E72797A4F4C45504B53543350726F63 (the GUID
// {4E72797A-4F4C-4550-4B53-543350726F63}, whose Windows memory bytes read "zyrNLOPEKST3Proc").
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <cstdint>

namespace Norvane::Kestrel {

inline const Steinberg::TUID kAudioModuleClassId = INLINE_UID(0x4E72797A, 0x4F4C4550, 0x4B535433, 0x50726F63);
// The compatibility class carries the IPluginCompatibility identifier.
inline const Steinberg::TUID kPluginCompatibilityClassId = INLINE_UID(0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);

inline constexpr const char* kVendor = "Norvane";
inline constexpr const char* kVendorUrl = "https://www.norvane.com";
inline constexpr const char* kVendorEmail = "support@norvane.com";
inline constexpr const char* kProductName = "Kestrel3";
inline constexpr const char* kProductVersion = "3.0.1.6366";
// The SDK version the product declares (the SDK copy we build against says "VST 3.7.2").
inline constexpr const char* kSdkVersion = "VST 3.7.5";
inline constexpr const char* kSubCategories = "Instrument|Synth";

// The product's VST2 plug-in: unique id "KST3" and name.
inline constexpr uint32_t kVst2UniqueId = 0x4B535433;
inline constexpr const char* kVst2Name = "Kestrel3";

} // namespace Norvane::Kestrel
