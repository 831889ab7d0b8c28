// The two NKS (Native Kontrol Standard) extension interfaces that the plug-in object offers to NKS
// hosts, and the identifier of the hosts' vendor interface that the object asks its host context
// for. All three are FUnknown-derived; the identifiers are declared from their four 32-bit words
// (Windows GUID notation below) so that their texts are the same on every platform.
//
//   nks::INKSMetadataPlugin   {5F2E1675-46C2-4B61-8768-448753E4FD07}  the metadata document
//   nks::INKS1Plugin          {4E93AF45-A490-4C68-BF41-B535443028AE}  vendor calls from the host
//   host vendor interface     {66CE0222-EF12-4867-A29B-88E1F6565E61}  vendor calls to the host
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"

namespace nks {

class INKSMetadataPlugin : public Steinberg::FUnknown
{
public:
    // Builds the metadata document and writes it with one IBStream::write.
    virtual Steinberg::tresult PLUGIN_API writeMetadata(Steinberg::IBStream* stream) = 0;

    static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID(INKSMetadataPlugin, 0x5F2E1675, 0x46C24B61, 0x87684487, 0x53E4FD07)

class INKS1Plugin : public Steinberg::FUnknown
{
public:
    // A vendor call of the host: 1 when handled, 0 when not.
    virtual Steinberg::int64 PLUGIN_API vendorSpecific(Steinberg::int32 opcode, Steinberg::int64 value, void* data) = 0;

    static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID(INKS1Plugin, 0x4E93AF45, 0xA4904C68, 0xBF41B535, 0x443028AE)

// The NKS host's vendor interface, asked from the host context.
inline const Steinberg::TUID kHostVendorInterfaceId = INLINE_UID(0x66CE0222, 0xEF124867, 0xA29B88E1, 0xF6565E61);

} // namespace nks
