#include "jucenorvanelib/src/PresetBrowser/BrowserNameHelpers.h"

#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/PresetBrowser/IProductInformationSource.h"

#include <cctype>
#include <string_view>
#include <unordered_set>

namespace Norvane::JuceNorvaneLib {

int32_t ValidateName(const std::string& name)
{
    if (name.empty())
        return kNameEmpty;

    static const std::unordered_set<std::string_view> kReservedNames = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
    };
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (kReservedNames.count(upper) != 0)
        return kNameReserved;

    if (name.front() == ' ' || name.back() == ' ')
        return kNameSpaceAtEnd;
    if (name.front() == '.' || name.back() == '.')
        return kNameDotAtEnd;
    return kNameValid;
}

std::string GetNameValidationMessage(int32_t code, const std::string& kind)
{
    switch (code)
    {
    case kNameValid:
        return {};
    case kNameEmpty:
        return kind + " name cannot be empty.";
    case kNameSpaceAtEnd:
        return kind + " name cannot start or end with a " + "space.";
    case kNameDotAtEnd:
        return kind + " name cannot start or end with a " + "dot.";
    case kNameReserved:
        return kind + " name cannot be used because it's reserved by the system.";
    case kNameExists:
        return kind + " already exists.";
    default:
        return "This " + kind + " name is not allowed.";
    }
}

std::string GetComparablePath(const std::filesystem::path& path, bool makeAbsolute)
{
    std::string text;
    try
    {
        text = (makeAbsolute ? std::filesystem::canonical(path) : std::filesystem::weakly_canonical(path)).string();
    }
    catch (const std::filesystem::filesystem_error&)
    {
        text = path.string();
    }
    stlutils::UpperDriveLetter(text);
    return text;
}

std::optional<juce::URL> GetProductUrl(const IProductInformationSource* source, uint32_t productId,
                                       const std::string& key)
{
    if (source == nullptr)
        return std::nullopt;
    const std::optional<nlohmann::json> information = source->GetProductInformation(productId);
    if (!information || !information->is_object())
        return std::nullopt;
    const auto found = information->find(key);
    if (found == information->end() || !found->is_string())
        return std::nullopt;
    const std::string& text = found->get_ref<const std::string&>();
    if (text.empty())
        return std::nullopt;
    return juce::URL(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
}

} // namespace Norvane::JuceNorvaneLib
