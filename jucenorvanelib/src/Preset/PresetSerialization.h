// The preset records in the preset archive (PresetTextArchive.h): the layout of PresetData,
// PresetDataId, PresetDataFactoryModified and FileToImport, written with the current class versions
// (7, 7, 7 and 1) and read back from every older version. One format carries preset files, the
// plug-in's host state, factory side files and the file lists of export bundles; archives may
// follow one another in one stream, each with its own header and preambles.
//
// Writing changes the record: NaN and infinite float values become 0 in the preset's own map and
// the identity's mMetadata is rewritten from its typed members (PresetDataId). Holders of a const
// record write a copy.
//
// Reading fills an existing record; members a version does not carry keep their values. Failures
// throw and leave the record with whatever was read so far: PresetArchiveError (stream and header
// faults), std::runtime_error "PresetData version <n> is too high. Can't read preset." (also
// "PresetDataId version <n> ..."; versions up to 9 are read), std::invalid_argument /
// std::out_of_range from integer metadata ("invalid stoi argument", "stoi argument out of range").
//
// The stream helpers work on the given stream's buffer, so a stream positioned after one archive
// reads the next. The save helpers throw "output stream error" when the stream failed, also when
// the final line end or flush failed.
#pragma once

#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetFileRecords.h"
#include "jucenorvanelib/src/Preset/PresetTextArchive.h"

#include <istream>
#include <ostream>
#include <vector>

namespace Norvane::JuceNorvaneLib {

// Class versions written, and the highest versions read.
constexpr uint32_t kPresetDataVersion = 7;
constexpr uint32_t kPresetDataIdVersion = 7;
constexpr uint32_t kPresetDataFactoryModifiedVersion = 7;
constexpr uint32_t kFileToImportVersion = 1;
constexpr uint32_t kMaxReadablePresetVersion = 9;

// Top objects: the preamble of the object's class, then its body.
void SaveTopObject(PresetTextOArchive& archive, PresetData& preset);
void LoadTopObject(PresetTextIArchive& archive, PresetData& preset);
// Reads only the head of a preset archive (the version-0 fields and the identity) and stops there.
void LoadTopObject(PresetTextIArchive& archive, PresetData& preset, PresetDataParseHelper);
void SaveTopObject(PresetTextOArchive& archive, const PresetDataFactoryModified& record);
void LoadTopObject(PresetTextIArchive& archive, PresetDataFactoryModified& record);
void SaveTopObject(PresetTextOArchive& archive, const std::vector<FileToImport>& files);
void LoadTopObject(PresetTextIArchive& archive, std::vector<FileToImport>& files);

// One whole archive on a stream.
void SavePresetDataToStream(std::ostream& stream, PresetData& preset);
void LoadPresetDataFromStream(PresetData& preset, std::istream& stream);
// The identity of a preset archive; the rest of the archive stays unread.
void LoadPresetDataIdFromStream(PresetData& preset, std::istream& stream);
void SavePresetDataFactoryModifiedToStream(std::ostream& stream, const PresetDataFactoryModified& record);
void LoadPresetDataFactoryModifiedFromStream(PresetDataFactoryModified& record, std::istream& stream);
void SaveFilesToImportToStream(std::ostream& stream, const std::vector<FileToImport>& files);
void LoadFilesToImportFromStream(std::vector<FileToImport>& files, std::istream& stream);

} // namespace Norvane::JuceNorvaneLib
