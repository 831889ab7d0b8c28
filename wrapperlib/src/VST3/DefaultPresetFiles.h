// DefaultPresetFiles: finding and reading the default preset of a bank.
//
// The default of a bank is, in this order: the default the user saved (the preset model's default
// preset file), the first item of the product's featured-presets list ("presets.featured.xml" in
// <presets root>/<product>/) that names the product and the bank, and the first regular file of
// the bank's factory folder <presets root>/<product>/Factory/<bank>/ ("Factory" for an empty bank)
// in name order, names beginning with "." skipped.
//
// Stateless; any thread (the plug-in object calls them on the message thread or in initialize).
#pragma once

#include "jucenorvanelib/src/Preset/PresetData.h"

#include <string>

namespace Norvane::WrapperLib {

// The file name of the featured-presets list.
inline constexpr const char* kFeaturedPresetsFileName = "presets.featured.xml";

// The default preset path of `bank`, absolute (the user's default) or relative to `presetsRoot`;
// empty when there is none. An item of the featured list without "path" throws CException.
// `userDefaultPath` is the preset model's default preset file.
std::string FindDefaultPresetPath(const std::string& productName, const std::string& presetsRoot,
                                  const std::string& featuredFileName, const std::string& bank,
                                  const std::string& userDefaultPath);

// Reads the preset file `path` (tried as given, then relative to `presetsRoot`) into `out` and
// normalises it. False with an error on "init" for an empty path, a missing file or an archive that
// does not read ("Read preset failed : " + the reason); `out` may then hold a partly read record.
bool LoadDefaultPreset(const std::string& path, const std::string& presetsRoot, JuceNorvaneLib::PresetData& out);

} // namespace Norvane::WrapperLib
