#pragma once
// RenderOptions: the command line of kestrel-render, and the parsers of its text arguments.
//
//   kestrel-render --engine PATH --info
//   kestrel-render --engine PATH --list-parameters [--rate HZ] [--patch FILE ...] [--set NAME=NORMALISED ...]
//   kestrel-render --engine PATH [--rate HZ] [--block N] [--patch FILE ...] [--set NAME=NORMALISED ...]
//                  [--midi FILE.mid | --notes "START:NOTE:VELOCITY:LENGTH,..."] [--seconds S]
//                  --out FILE.wav|FILE.flac|FILE.ogg
//
// Without --midi or --notes the render plays a short demo phrase; --seconds defaults to 4.
// Exit codes: see RenderErrors.h.
// Patch files are applied in command-line order, then the --set values: a later value of a
// parameter wins. Numbers are read in the C locale. Every parser throws UsageError with a
// message for the user.
//
// A patch file is plain text, one NAME=NORMALISED line per parameter. NAME is the engine's
// parameter name exactly as --list-parameters prints it (names may hold blanks and '=', so the
// line splits at its last '='); only the value is trimmed of blanks. Blank lines and lines whose
// first non-blank character is '#' are comments.

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/kestrel-render/RenderErrors.h"
#include "tools/kestrel-render/TimedMidiEvent.h"

namespace Norvane::render {

/// One NAME=NORMALISED assignment of a patch file or of --set.
struct ParameterAssignment
{
    std::string mName;
    float mValue = 0.0f;
    std::string mSource;  ///< where it was written, for messages: "FILE:LINE" or "--set"
};

/// The sound file written, chosen by the extension of --out (any case): ".wav" 32-bit float,
/// ".flac" 24-bit, ".ogg" Ogg Vorbis. Another extension is refused.
enum class OutputFormat
{
    Wav,
    Flac,
    OggVorbis
};

/// The format of a file name's extension; UsageError for another extension.
OutputFormat OutputFormatOf(const std::string& path);

struct RenderOptions
{
    enum class Mode
    {
        Render,
        Info,
        ListParameters,
        Help
    };

    Mode mMode = Mode::Render;
    std::string mEnginePath;
    double mSampleRate = 48000.0;  ///< a whole number of hertz
    uint32_t mHostBlock = 0;  ///< frames per host block; 0 = the engine's block
    std::vector<std::string> mPatchPaths;            ///< --patch files in command-line order
    std::vector<ParameterAssignment> mAssignments;  ///< --set values in command-line order
    std::string mMidiPath;
    std::string mNotes;
    double mSeconds = 4.0;
    std::string mOutputPath;
    OutputFormat mOutputFormat = OutputFormat::Wav;  ///< from the extension of mOutputPath

    static RenderOptions Parse(const std::vector<std::string>& arguments);
    static const char* Usage();
};

/// "START:NOTE:VELOCITY:LENGTH,..." (START and LENGTH in seconds, NOTE 0..127, VELOCITY 1..127)
/// as note-on and note-off events on MIDI channel 1, sorted by time.
std::vector<TimedMidiEvent> ParseNoteList(const std::string& text);

/// "NAME=NORMALISED" with a value from 0 to 1, split at the last '='. The name is kept as
/// written; the value may have blanks around it.
ParameterAssignment ParseAssignment(const std::string& text, const std::string& source = "--set");

/// Largest patch file read; a larger one is refused before more of it is kept in memory.
inline constexpr size_t kMaxPatchFileBytes = 16u * 1024u * 1024u;

/// The NAME=NORMALISED lines of a patch file, each with its "FILE:LINE" source. Errors name the
/// file and line; a file larger than kMaxPatchFileBytes is refused.
std::vector<ParameterAssignment> ReadPatchFile(const std::string& path);

/// ReadPatchFile on an open stream; `name` stands for the file in sources and messages.
std::vector<ParameterAssignment> ReadPatchStream(std::istream& stream, const std::string& name);

/// Every assignment of the options: the patch files in order, then the --set values.
std::vector<ParameterAssignment> CollectAssignments(const RenderOptions& options);

/// The phrase rendered when no notes are given: a short arpeggio and a chord.
std::vector<TimedMidiEvent> DemoPhrase();

}  // namespace Norvane::render
