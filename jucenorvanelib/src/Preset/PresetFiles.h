// Where preset files live, and the checks around them.
//
// Folder tree: the presets root, then one folder per instrument (its display name), "Factory" or
// "User", one folder per pack and one file per preset named after the preset, without extension.
// Beside the tree the root holds the "FactoryEdit" tree of factory side files and the preset
// database. The reading and writing of the files themselves are static members of PresetData.
//
// Paths are UTF-8 std::filesystem paths. In log lines a quoted path is written between double
// quotes, '"' and '&' inside it escaped with '&' (QuotedPath); a plain path is its text.
//
// Stateless; every function may be called from any thread, but two writers of one file race.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Norvane::JuceNorvaneLib {

// The "preset" folder beside the resources folder when it exists, else <program data>/Norvane/
// Presets when that exists, else the first one. Created when missing (a folder the file system
// refuses to create throws std::filesystem::filesystem_error). Logs "[CONF] Presets located on "
// in category "description". The first form asks Norvane::Resources.
std::string GetPresetsRootFolder();
std::string GetPresetsRootFolder(const std::string& resourcesFolder, const std::string& programDataFolder);

// <folder holding the resources folder>/tmp/defaultpreset<S>.pref, where S is `suffix` for an effect
// product and empty for an instrument like this one.
std::string GetDefaultPresetPath(const std::string& suffix);
std::string GetDefaultPresetPath(const std::string& resourcesFolder, const std::string& suffix);

// The sound-design validator's table: error code -> messages.
using ValidatorErrorTable = std::map<int, std::vector<std::string>>;

// Checks the first line of a preset file. A file that cannot be opened adds its path to code 34; a
// first line not beginning "22 serialization::archive 10 0 " adds path + " : " + its first 32
// characters to code 38. Returns the class version of the archive's top object (the digit at
// position 31, 7 for a current preset), or 0 when the line is shorter or that character is not a
// digit.
int CheckPresetFileHead(ValidatorErrorTable& errors, const std::filesystem::path& path);

// The path between double quotes with '"' and '&' escaped by '&'.
std::string QuotedPath(const std::filesystem::path& path);

// True when `name` can name one file or folder: not empty, not "." or "..", no '/', '\' or NUL.
bool IsPlainPathElement(std::string_view name);

} // namespace Norvane::JuceNorvaneLib
