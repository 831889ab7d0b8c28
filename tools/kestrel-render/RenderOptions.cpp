#include "tools/kestrel-render/RenderOptions.h"

#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "basictools/stlutils/StlUtils.h"

namespace Norvane::render {

namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

double ParseNumber(const std::string& text, const std::string& what)
{
    const std::string trimmed = Trim(text);
    double value = 0.0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (trimmed.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        throw UsageError(what + ": \"" + text + "\" is not a number");
    return value;
}

long ParseInteger(const std::string& text, const std::string& what)
{
    const std::string trimmed = Trim(text);
    long value = 0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (trimmed.empty() || error != std::errc() || stop != end)
        throw UsageError(what + ": \"" + text + "\" is not a whole number");
    return value;
}

}  // namespace

const char* RenderOptions::Usage()
{
    return "usage:\n"
           "  kestrel-render --engine PATH --info\n"
           "  kestrel-render --engine PATH --list-parameters [--rate HZ] [--patch FILE ...] [--set NAME=NORMALISED ...]\n"
           "  kestrel-render --engine PATH [--rate HZ] [--block N] [--patch FILE ...] [--set NAME=NORMALISED ...]\n"
           "                 [--midi FILE.mid | --notes \"START:NOTE:VELOCITY:LENGTH,...\"] [--seconds S]\n"
           "                 --out FILE.wav|FILE.flac|FILE.ogg\n"
           "Renders offline to a stereo sound file and prints the engine's CPU time per second of\n"
           "audio. The extension of --out chooses the format: .wav (32-bit float), .flac (24-bit) or\n"
           ".ogg (Ogg Vorbis). Without --midi or --notes a short demo phrase is played; --seconds\n"
           "defaults to 4, --rate (a whole number of Hz) to 48000, --block (host block in frames) to\n"
           "the engine's block. Every MIDI event reaches the engine in the engine block that holds its\n"
           "time, whatever the host block.\n"
           "\n"
           "--patch FILE applies a patch before the first block: a text file of NAME=NORMALISED\n"
           "lines (a value from 0 to 1 with a '.' decimal point; blank lines and lines starting\n"
           "with '#' are comments; at most 16 MB). Patches apply in the order given, then the --set\n"
           "values.\n"
           "--list-parameters prints \"ID<tab>NAME\" per parameter: the names patches and --set\n"
           "use, exactly as printed (blanks included). With --patch or --set it applies them and\n"
           "adds the engine's normalised value of each value parameter as a third column.\n"
           "\n"
           "exit codes: 0 done; 2 a bad command line or input that cannot be read or used (a missing\n"
           "or malformed MIDI or patch file, an unknown parameter name, a sample rate the engine does\n"
           "not accept, an engine library that does not load); 1 a failure while rendering.\n";
}

OutputFormat OutputFormatOf(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".wav")
        return OutputFormat::Wav;
    if (extension == ".flac")
        return OutputFormat::Flac;
    if (extension == ".ogg")
        return OutputFormat::OggVorbis;
    throw UsageError("--out: \"" + path + "\" has no known sound-file extension (.wav, .flac or .ogg)");
}

RenderOptions RenderOptions::Parse(const std::vector<std::string>& arguments)
{
    RenderOptions options;
    bool seenInfo = false;
    bool seenList = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "--help" || argument == "-h")
            options.mMode = Mode::Help;
        else if (argument == "--engine")
            options.mEnginePath = value();
        else if (argument == "--info")
            seenInfo = true;
        else if (argument == "--list-parameters")
            seenList = true;
        else if (argument == "--rate")
        {
            const std::string& text = value();
            options.mSampleRate = ParseNumber(text, "--rate");
            if (options.mSampleRate <= 0.0)
                throw UsageError("--rate must be above 0");
            // Sound files store whole rates: a fractional one would be rendered at one rate and
            // labelled with another.
            if (options.mSampleRate != std::floor(options.mSampleRate))
                throw UsageError("--rate: \"" + text + "\" is not a whole number of Hz");
        }
        else if (argument == "--block")
        {
            const long block = ParseInteger(value(), "--block");
            if (block < 1 || block > 1 << 20)
                throw UsageError("--block must be from 1 to 1048576 frames");
            options.mHostBlock = static_cast<uint32_t>(block);
        }
        else if (argument == "--patch")
            options.mPatchPaths.push_back(value());
        else if (argument == "--set")
            options.mAssignments.push_back(ParseAssignment(value()));
        else if (argument == "--midi")
            options.mMidiPath = value();
        else if (argument == "--notes")
            options.mNotes = value();
        else if (argument == "--seconds")
        {
            options.mSeconds = ParseNumber(value(), "--seconds");
            if (options.mSeconds <= 0.0 || options.mSeconds > 3600.0)
                throw UsageError("--seconds must be above 0 and at most 3600");
        }
        else if (argument == "--out")
            options.mOutputPath = value();
        else
            throw UsageError("unknown argument \"" + argument + "\"");
    }
    if (options.mMode == Mode::Help)
        return options;
    if (seenInfo && seenList)
        throw UsageError("--info and --list-parameters exclude each other");
    if (seenInfo)
        options.mMode = Mode::Info;
    else if (seenList)
        options.mMode = Mode::ListParameters;
    if (options.mEnginePath.empty())
        throw UsageError("--engine PATH is required");
    if (options.mMode == Mode::Render)
    {
        if (options.mOutputPath.empty())
            throw UsageError("--out FILE.wav is required to render");
        options.mOutputFormat = OutputFormatOf(options.mOutputPath);
        if (!options.mMidiPath.empty() && !options.mNotes.empty())
            throw UsageError("--midi and --notes exclude each other");
    }
    return options;
}

std::vector<TimedMidiEvent> ParseNoteList(const std::string& text)
{
    std::vector<TimedMidiEvent> events;
    std::vector<std::string> items;
    stlutils::Split(text, items, std::string(","), true);
    for (const std::string& item : items)
    {
        const std::string note = Trim(item);
        if (note.empty())
            continue;
        std::vector<std::string> fields;
        stlutils::Split(note, fields, std::string(":"), true);
        if (fields.size() != 4)
            throw UsageError("--notes: \"" + note + "\" is not START:NOTE:VELOCITY:LENGTH");
        const double start = ParseNumber(fields[0], "--notes start");
        const long number = ParseInteger(fields[1], "--notes note");
        const long velocity = ParseInteger(fields[2], "--notes velocity");
        const double length = ParseNumber(fields[3], "--notes length");
        if (start < 0.0)
            throw UsageError("--notes: start " + fields[0] + " is before 0");
        if (number < 0 || number > 127)
            throw UsageError("--notes: note " + fields[1] + " is not from 0 to 127");
        if (velocity < 1 || velocity > 127)
            throw UsageError("--notes: velocity " + fields[2] + " is not from 1 to 127");
        if (length <= 0.0)
            throw UsageError("--notes: length " + fields[3] + " is not above 0");
        const auto key = static_cast<uint8_t>(number);
        events.push_back({start, 0x90, key, static_cast<uint8_t>(velocity)});
        events.push_back({start + length, 0x80, key, 0});
    }
    SortTimedEvents(events);
    return events;
}

ParameterAssignment ParseAssignment(const std::string& text, const std::string& source)
{
    // Names may hold blanks and '=', values never do: split at the last '=' and keep the name as
    // written, so that it matches the engine's name byte for byte.
    const auto equals = text.rfind('=');
    if (equals == std::string::npos)
        throw UsageError("\"" + text + "\" is not NAME=NORMALISED (no \"=\")");
    ParameterAssignment assignment;
    assignment.mName = text.substr(0, equals);
    assignment.mSource = source;
    if (Trim(assignment.mName).empty())
        throw UsageError("\"" + text + "\" has no parameter name");
    const std::string valueText = Trim(text.substr(equals + 1));
    const double value = ParseNumber(valueText, "\"" + assignment.mName + "\"");
    if (value < 0.0 || value > 1.0)
        throw UsageError("\"" + assignment.mName + "\": the normalised value " + valueText + " is not from 0 to 1");
    assignment.mValue = static_cast<float>(value);
    return assignment;
}

std::vector<ParameterAssignment> ReadPatchStream(std::istream& stream, const std::string& name)
{
    std::vector<ParameterAssignment> assignments;
    int lineNumber = 0;
    const auto takeLine = [&](std::string& line) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            return;
        const std::string source = name + ":" + std::to_string(lineNumber);
        try
        {
            assignments.push_back(ParseAssignment(line, source));
        }
        catch (const UsageError& error)
        {
            throw UsageError(source + ": " + error.what());
        }
    };

    // Read in chunks, not with getline: a file without line breaks would otherwise be taken into
    // memory whole before its size could be checked.
    std::string line;
    size_t total = 0;
    std::array<char, 65536> chunk{};
    while (stream)
    {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto count = static_cast<size_t>(stream.gcount());
        total += count;
        if (total > kMaxPatchFileBytes)
            throw UsageError("patch file " + name + " is larger than " +
                             std::to_string(kMaxPatchFileBytes / (1024 * 1024)) + " MB");
        for (size_t i = 0; i < count; ++i)
        {
            if (chunk[i] == '\n')
            {
                takeLine(line);
                line.clear();
            }
            else
                line.push_back(chunk[i]);
        }
    }
    if (stream.bad())
        throw UsageError("cannot read patch file " + name);
    if (!line.empty())
        takeLine(line);
    return assignments;
}

std::vector<ParameterAssignment> ReadPatchFile(const std::string& path)
{
    std::error_code ignored;
    std::ifstream file(path, std::ios::binary);
    if (!file || std::filesystem::is_directory(path, ignored))
        throw UsageError("cannot open patch file " + path);
    return ReadPatchStream(file, path);
}

std::vector<ParameterAssignment> CollectAssignments(const RenderOptions& options)
{
    std::vector<ParameterAssignment> assignments;
    for (const std::string& path : options.mPatchPaths)
    {
        std::vector<ParameterAssignment> patch = ReadPatchFile(path);
        assignments.insert(assignments.end(), patch.begin(), patch.end());
    }
    assignments.insert(assignments.end(), options.mAssignments.begin(), options.mAssignments.end());
    return assignments;
}

std::vector<TimedMidiEvent> DemoPhrase()
{
    return ParseNoteList("0:48:100:0.4,0.5:52:90:0.4,1:55:90:0.4,1.5:60:100:0.4,"
                         "2:48:80:1.5,2:55:80:1.5,2:60:80:1.5,2:64:90:1.5");
}

}  // namespace Norvane::render
