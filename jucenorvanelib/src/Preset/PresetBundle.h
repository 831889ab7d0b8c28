// Preset bundles: one zip archive (Norvane::zip::ZipFile, stored entries) that carries a list of
// presets between machines, with the additional files each preset needs (the user samples it
// plays) and the image of their pack.
//
// Entries: instrument name / "User" / pack / name for each preset, holding the preset's text
// archive followed, when it has additional files, by a second archive with their FileToImport
// list; and pack + ".png" holding a one-item FileToImport list with the pack's image.
//
// Export builds the whole zip in memory and replaces the bundle file only when it is complete: an
// empty list or a preset the zip refuses leaves an existing bundle as it was. Import treats the
// bundle as outside data: names and packs lose the characters the name text boxes refuse and
// control characters; an additional file whose recorded path is absolute or climbs out with ".." fails its
// preset; a file the import hook did not place at an absolute path is not written. Every file is
// written through a temporary file that replaces the target when complete.
//
// Hooks: the export collector adds the files to carry with a preset; the import hook places them
// on this machine (it may change the preset and the list). Either may be empty.
//
// `packImagesFolder` empty means the shared pack image folder of Norvane::Resources.
//
// Stateless; the imported pack image is staged under one shared name ("__Bank_Image"), so two
// imports at once overwrite each other's image.
#pragma once

#include "jucenorvanelib/src/Preset/PresetData.h"
#include "jucenorvanelib/src/Preset/PresetFileRecords.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib {

struct FileToExport
{
    std::filesystem::path mSourcePath;  // the file to read
    std::filesystem::path mArchivePath; // the path recorded in the bundle
    std::filesystem::path mExtraPath;   // not read by the bundle operations
};

struct ExportResult
{
    bool mSuccess = false;
    std::string mMessage; // empty on success, the user-facing reason on failure
};

using ExportCollector = std::function<void(PresetData&, std::vector<FileToExport>&)>;
using ImportHook = std::function<void(PresetData&, std::vector<FileToImport>&)>;

// Name under which an imported pack image is staged in the pack image folder.
constexpr const char* kImportedPackImageName = "__Bank_Image";

// Writes the presets to a bundle. Changes the caller's records: a host single becomes the plug-in
// preset of its slot 1, a factory preset becomes a user preset that remembers its former pack and
// name. Of two presets with one entry name the first is kept (warning logged).
ExportResult Export(const std::filesystem::path& bundlePath, std::vector<PresetData>& presets,
                    const ExportCollector& collector, const std::string& packImagesFolder = {});

// Reads a bundle: appends its presets to `presets` (which keeps what it held), writes their
// additional files and stages the pack image. A preset whose files cannot be written, or whose
// names or file paths are refused, goes to `failed` instead. False when the path is not a regular
// file, an entry could not be read or a file list was damaged. A damaged zip throws the zip
// reader's Norvane::CException and leaves `presets` untouched.
bool Import(const std::filesystem::path& bundlePath, std::vector<PresetData>& presets,
            std::vector<PresetDataId>& failed, const ImportHook& hook, const std::string& packImagesFolder = {});

// Appends a text archive of the files' FileToImport records to the stream, when at least one file
// could be read (nothing for an empty list).
void AddFilesToStream(std::ostream& stream, const std::vector<FileToExport>& files);

// The name as the bundle import keeps it: without the characters \ / : * ? " < > | and control
// characters, white space trimmed from both ends, cut to `maxBytes` bytes without splitting a UTF-8
// sequence (no cut for 0).
std::string SanitiseImportedName(const std::string& name, size_t maxBytes);

} // namespace Norvane::JuceNorvaneLib
