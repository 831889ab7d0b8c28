#include "wrapperlib/src/VST3/PluginCompatibility.h"

#include "basictools/log/CLog.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Norvane::WrapperLib {

using namespace Steinberg;

namespace {
constexpr const char* kCategory = "parameters";
constexpr uint32_t kVstLetters = 0x565354; // "VST"
constexpr size_t kNameBytesInId = 9;
} // namespace

PluginCompatibility::PluginCompatibility(const TUID newClassId, uint32_t vst2UniqueId, std::string vst2Name)
    : mVst2UniqueId(vst2UniqueId), mVst2Name(std::move(vst2Name))
{
    std::memcpy(mNewClassId, newClassId, sizeof(TUID));
}

std::string PluginCompatibility::ClassIdText(const TUID classId)
{
    char8 text[33] = {};
    FUID::fromTUID(classId).toString(text);
    return text;
}

std::string PluginCompatibility::Vst2ClassIdText(uint32_t vst2UniqueId, const std::string& vst2Name)
{
    char digits[40] = {};
    int length = std::snprintf(digits, sizeof(digits), "%06X%08X", kVstLetters, vst2UniqueId);
    for (size_t i = 0; i < kNameBytesInId; ++i)
    {
        const unsigned char byte = i < vst2Name.size()
            ? static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(vst2Name[i])))
            : 0;
        length += std::snprintf(digits + length, sizeof(digits) - static_cast<size_t>(length), "%02X", byte);
    }
    // Read back as an id and print it as a host does: the same 32 digits on every platform.
    FUID id;
    if (!id.fromString(digits))
        return digits;
    char8 text[33] = {};
    id.toString(text);
    return text;
}

std::string PluginCompatibility::CompatibilityJSON(const std::string& newIdText, const std::string& oldIdText)
{
    std::string json;
    json += "[";
    json += "{";
    json += "\"New\": \"";
    json += newIdText;
    json += "\",";
    json += "\"Old\": [\"";
    json += oldIdText;
    json += "\"],";
    json += "},";
    json += "]";
    return json;
}

tresult PLUGIN_API PluginCompatibility::getCompatibilityJSON(IBStream* stream)
{
    try
    {
        const std::string json =
            CompatibilityJSON(ClassIdText(mNewClassId), Vst2ClassIdText(mVst2UniqueId, mVst2Name));
        if (stream == nullptr)
        {
            CLog::Log(kCategory, CLog::Error, "[VST2 -> VST3] Failed to open the stream");
            return kResultFalse;
        }
        const tresult result = stream->write(const_cast<char*>(json.data()), static_cast<int32>(json.size()), nullptr);
        if (result != kResultOk)
            CLog::Log(kCategory, CLog::Error, "[VST2 -> VST3] Failed to write into the stream");
        return result;
    }
    catch (...)
    {
        return kResultFalse;
    }
}

tresult PLUGIN_API PluginCompatibility::queryInterface(const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginCompatibility::iid))
    {
        addRef();
        *obj = static_cast<IPluginCompatibility*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace Norvane::WrapperLib
