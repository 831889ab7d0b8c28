// The small records that the preset archive carries besides PresetData:
// - PresetDataFactoryModified: the content of a factory preset's side file (the favourite flag,
//   kept beside the factory file because that file is never rewritten);
// - FileToImport: one file inside an export bundle (path relative to the bundle root, bytes);
// - PresetDataParseHelper: an archive view of a PresetData that reads only the head of a preset
//   archive (its identity), never written (see LoadPresetDataIdFromStream).
// Plain value types.
#pragma once

#include <string>

namespace Norvane::JuceNorvaneLib {

class PresetDataFactoryModified
{
public:
    bool mFavorite = false;
};

struct FileToImport
{
    std::wstring mPath;
    std::string mContent;
};

struct PresetDataParseHelper
{
};

} // namespace Norvane::JuceNorvaneLib
