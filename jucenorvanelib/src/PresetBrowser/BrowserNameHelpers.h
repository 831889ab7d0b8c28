// Small helpers of the preset browser shared with saving, importing and the editor: the check of a
// name the user types for a preset, bank, playlist, song or tag, and its message; the comparable
// form of a preset path, the key under which the preset database stores and finds a file; and the
// lookup of a product link.
//
// Stateless and thread-safe, except GetProductUrl, which asks its source on the caller's thread.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Norvane::JuceNorvaneLib {

class IProductInformationSource;

// Validation codes; callers add kNameExists and any code above it for their own refusals.
enum NameValidation : int32_t
{
    kNameValid = 0,
    kNameEmpty = 1,
    kNameSpaceAtEnd = 2,
    kNameDotAtEnd = 3,
    kNameReserved = 4,
    kNameExists = 5,
};

// 1 for an empty name, 4 for a device name the file system reserves (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, in any letter case; "COM10" or "CON.txt" are not), 2 when it begins or ends
// with a space, 3 when it begins or ends with a dot, else 0.
int32_t ValidateName(const std::string& name);

// The message for a validation code, `kind` naming what is named ("preset", "bank", ...): empty
// for 0, "This <kind> name is not allowed." for codes above 5 and negative ones.
std::string GetNameValidationMessage(int32_t code, const std::string& kind);

// The path made canonical (it must exist) or, without `makeAbsolute`, weakly canonical, as UTF-8
// text with an upper-case drive letter. A path that cannot be made canonical is used as given.
std::string GetComparablePath(const std::filesystem::path& path, bool makeAbsolute);

// The URL under `key` ("ResourcesUrl", "FAQUrl", "OverviewUrl", "BuyProductUrl") in the product
// information of `productId`; empty when there is no source, no answer, no such text key or an
// empty text.
std::optional<juce::URL> GetProductUrl(const IProductInformationSource* source, uint32_t productId,
                                       const std::string& key);

} // namespace Norvane::JuceNorvaneLib
