#include "wrapperlib/src/VST3/HostIdentification.h"

#include "basictools/stlutils/StringUtils.h"

#include "pluginterfaces/vst/ivsthostapplication.h"

namespace Norvane::WrapperLib::HostIdentification {

using namespace Steinberg;

bool IsAUWrapperHostName(std::string_view hostName)
{
    return hostName == kAUWrapperHostName;
}

bool IsVST2WrapperHostName(std::string_view hostName)
{
    return hostName == kVST2WrapperHostName;
}

bool IsStandaloneHostName(std::string_view hostName)
{
    return hostName == kStandaloneHostName;
}

bool IsAAXHostName(std::string_view hostName)
{
    return hostName == kAAXHostName;
}

std::string ReadHostName(FUnknown* context)
{
    if (context == nullptr)
        return {};
    Vst::IHostApplication* application = nullptr;
    if (context->queryInterface(Vst::IHostApplication::iid, reinterpret_cast<void**>(&application)) != kResultOk
        || application == nullptr)
        return {};
    Vst::String128 name = {};
    std::string result;
    if (application->getName(name) == kResultOk)
    {
        name[127] = 0;
        result = StringUtils::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name)));
    }
    application->release();
    return result;
}

int32_t HostCategoryOfKind(int32_t hostKind)
{
    if (hostKind >= 1 && hostKind <= 4)
        return 1;
    if (hostKind >= 22 && hostKind <= 27)
        return 4;
    switch (hostKind)
    {
    case 7: return 2;
    case 15: return 3;
    case 11:
    case 12: return 5;
    case 38: return 6;
    case 13: return 7;
    case 18: return 8;
    case 16: return 9;
    case 21: return 10;
    case 14: return 11;
    default: return 0;
    }
}

} // namespace Norvane::WrapperLib::HostIdentification
