// kestrel-render: loads the engine library by path through GetProcessorFactory and drives it as
// a host does: prints the factory's texts or the parameter list, or renders MIDI offline to a
// stereo WAV, FLAC or Ogg Vorbis file. See RenderOptions.h for the command line and
// RenderErrors.h for the exit codes.

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "tools/kestrel-render/EngineHost.h"
#include "tools/kestrel-render/EngineLibrary.h"
#include "tools/kestrel-render/MidiFileReader.h"
#include "tools/kestrel-render/RenderOptions.h"

using namespace Norvane::render;
using namespace Norvane::Processor;

namespace {

// Writes the rendered frames to a sound file of the chosen format through libsndfile. The frames
// go to "<path>.part", which replaces the file at `path` only when complete: a failed render
// leaves an earlier file of that name as it was.
class SoundFileWriter
{
public:
    SoundFileWriter(const std::string& path, OutputFormat format, int sampleRate)
        : mPath(path)
        , mPartPath(path + ".part")
    {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 2;
        switch (format)
        {
        case OutputFormat::Wav:
            info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            break;
        case OutputFormat::Flac:
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
            break;
        case OutputFormat::OggVorbis:
            info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
            break;
        }
        mFile = sf_open(mPartPath.c_str(), SFM_WRITE, &info);
        if (mFile == nullptr)
            throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
        // Integer formats clip peaks above full scale instead of wrapping them round.
        sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
    ~SoundFileWriter()
    {
        if (mFile != nullptr)
        {
            sf_close(mFile);
            std::error_code ignored;
            std::filesystem::remove(mPartPath, ignored);
        }
    }
    void Write(const float* left, const float* right, size_t frames)
    {
        mInterleaved.resize(frames * 2);
        for (size_t i = 0; i < frames; ++i)
        {
            mInterleaved[2 * i] = left[i];
            mInterleaved[2 * i + 1] = right[i];
        }
        if (sf_writef_float(mFile, mInterleaved.data(), static_cast<sf_count_t>(frames)) != static_cast<sf_count_t>(frames))
            throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(mFile));
    }
    void Close()
    {
        const int closed = sf_close(mFile);
        mFile = nullptr;
        std::error_code error;
        if (closed == 0)
            std::filesystem::rename(mPartPath, mPath, error);
        if (closed != 0 || error)
        {
            std::filesystem::remove(mPartPath, error);
            throw std::runtime_error("cannot finish " + mPath);
        }
    }

private:
    SNDFILE* mFile = nullptr;
    std::string mPath;
    std::string mPartPath;
    std::vector<float> mInterleaved;
};

void PrintInfo(IProcessorFactory& factory)
{
    auto text = [](const char (&field)[IProcessorFactory::kTextSize]) {
        return std::string(field, strnlen(field, IProcessorFactory::kTextSize));
    };
    std::printf("version: %s\n", text(factory.mVersion).c_str());
    std::printf("vendor: %s\n", text(factory.mVendor).c_str());
    std::printf("name: %s\n", text(factory.mName).c_str());
    std::printf("interface version: %u\n", factory.GetInterfaceVersion());
}

// The value packets of the assignments, in order; refuses names the engine does not have and
// data parameters, naming where the assignment was written.
std::vector<ParameterValuePacket> ResolveAssignments(const EngineHost& host,
                                                     const std::vector<ParameterAssignment>& assignments)
{
    std::vector<ParameterValuePacket> values;
    for (const ParameterAssignment& assignment : assignments)
    {
        const uint32_t index = host.FindParameterIndex(assignment.mName);
        if (index == kNoParameterIndex)
            throw InputError(assignment.mSource + ": the engine has no parameter named \"" + assignment.mName +
                             "\" (see --list-parameters)");
        if (host.GetParameters()[index].mIsData)
            throw InputError(assignment.mSource + ": \"" + assignment.mName + "\" is a data parameter and takes no value");
        values.push_back({index, 0, assignment.mValue});
    }
    return values;
}

// Warns about values the engine refused when they were delivered.
void ReportRefusedValues(const EngineHost& host, const std::vector<ParameterAssignment>& assignments,
                         const std::vector<ParameterValuePacket>& values)
{
    for (const size_t i : host.GetRefusedValues())
        std::fprintf(stderr, "kestrel-render: warning: %s: the engine refused the value %.9g of \"%s\"\n",
                     assignments[i].mSource.c_str(), double(values[i].mValue), assignments[i].mName.c_str());
}

// Sets the engine up for the rate; a rate outside the engine's range is a bad command line.
uint32_t PrepareEngine(EngineHost& host, double sampleRate)
{
    if (!(sampleRate >= host.GetMinSampleRate() && sampleRate <= host.GetMaxSampleRate()))
        throw InputError("--rate: the engine accepts sample rates from " + std::to_string(int(host.GetMinSampleRate())) +
                         " to " + std::to_string(int(host.GetMaxSampleRate())) + " Hz");
    return host.Prepare(static_cast<float>(sampleRate));
}

// Prints "ID<tab>NAME" per parameter. With patches or --set values they are applied through one
// silent block and each value parameter's line gets the engine's value as a third column.
int ListParameters(const RenderOptions& options, IProcessorFactory& factory)
{
    const std::vector<ParameterAssignment> assignments = CollectAssignments(options);
    const bool showValues = !options.mPatchPaths.empty() || !options.mAssignments.empty();
    EngineHost host;
    host.Open(factory);
    if (showValues)
    {
        const std::vector<ParameterValuePacket> values = ResolveAssignments(host, assignments);
        const uint32_t engineBlock = PrepareEngine(host, options.mSampleRate);
        std::vector<std::vector<float>> channels(host.GetOutputChannels(), std::vector<float>(engineBlock));
        std::vector<float*> outputs;
        for (auto& channel : channels)
            outputs.push_back(channel.data());
        host.RenderBlock(outputs.data(), values, {});
        ReportRefusedValues(host, assignments, values);
    }
    const std::vector<ParameterEntry>& parameters = host.GetParameters();
    for (uint32_t index = 0; index < parameters.size(); ++index)
    {
        float value = 0.0f;
        if (showValues && host.GetParameterValue(index, value))
            std::printf("%u\t%s\t%.9g\n", parameters[index].mId, parameters[index].mName.c_str(), double(value));
        else
            std::printf("%u\t%s\n", parameters[index].mId, parameters[index].mName.c_str());
    }
    return 0;
}

int Render(const RenderOptions& options, IProcessorFactory& factory)
{
    // Everything that can be refused is checked before the output file is created.
    const std::vector<ParameterAssignment> assignments = CollectAssignments(options);
    EngineHost host;
    host.Open(factory);
    const std::vector<ParameterValuePacket> values = ResolveAssignments(host, assignments);

    std::vector<TimedMidiEvent> events;
    if (!options.mMidiPath.empty())
        events = MidiFileReader::Read(options.mMidiPath);
    else if (!options.mNotes.empty())
        events = ParseNoteList(options.mNotes);
    else
        events = DemoPhrase();

    const uint32_t engineBlock = PrepareEngine(host, options.mSampleRate);
    const uint32_t hostBlock = options.mHostBlock != 0 ? options.mHostBlock : engineBlock;
    const auto totalFrames = static_cast<uint64_t>(std::llround(options.mSeconds * options.mSampleRate));

    SoundFileWriter output(options.mOutputPath, options.mOutputFormat, static_cast<int>(options.mSampleRate));
    std::vector<std::vector<float>> channels(host.GetOutputChannels(), std::vector<float>(engineBlock));
    std::vector<float*> outputs;
    for (auto& channel : channels)
        outputs.push_back(channel.data());
    const float* right = channels.size() > 1 ? channels[1].data() : channels[0].data();

    // A host block is cut at the MIDI events inside it, as the plug-in's engine host cuts the
    // host's blocks: each event reaches the engine in the engine block that holds its time, so
    // neither a long host block nor a short note moves or loses it. The engine applies the events
    // of a block at the block's start.
    size_t nextEvent = 0;
    std::vector<NorvaneMIDIPacket> blockMidi;
    for (uint64_t blockStart = 0; blockStart < totalFrames; blockStart += engineBlock)
    {
        blockMidi.clear();
        while (nextEvent < events.size())
        {
            const auto frame = static_cast<uint64_t>(std::llround(events[nextEvent].mSeconds * options.mSampleRate));
            if (frame >= blockStart + engineBlock)
                break;
            NorvaneMIDIPacket packet;
            packet.mStatus = events[nextEvent].mStatus;
            packet.mData1 = events[nextEvent].mData1;
            packet.mData2 = events[nextEvent].mData2;
            blockMidi.push_back(packet);
            ++nextEvent;
        }
        // The patch reaches the engine the way a host's parameter changes do: as the value
        // packets of the first block, before its MIDI.
        host.RenderBlock(outputs.data(), blockStart == 0 ? values : std::vector<ParameterValuePacket>{}, blockMidi);
        if (blockStart == 0)
            ReportRefusedValues(host, assignments, values);
        const auto frames = static_cast<size_t>(std::min<uint64_t>(engineBlock, totalFrames - blockStart));
        output.Write(channels[0].data(), right, frames);
    }
    output.Close();
    host.Close();

    const double engineSeconds = std::chrono::duration<double>(host.GetEngineTime()).count();
    const double audioSeconds = double(totalFrames) / options.mSampleRate;
    if (!assignments.empty())
        std::printf("applied %zu parameter values (%zu patch files, %zu --set values)\n", values.size(),
                    options.mPatchPaths.size(), options.mAssignments.size());
    std::printf("rendered %.3f s at %.0f Hz (engine block %u, host block %u) to %s\n", audioSeconds,
                options.mSampleRate, engineBlock, hostBlock, options.mOutputPath.c_str());
    // Seconds of engine time per second of audio, and how many times faster than real time.
    const double costPerSecond = engineSeconds / audioSeconds;
    if (costPerSecond > 0.0)
        std::printf("engine CPU time per second of audio: %.3f s (%.1fx real time)\n", costPerSecond,
                    1.0 / costPerSecond);
    else
        std::printf("engine CPU time per second of audio: below the clock's resolution\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    RenderOptions options;
    try
    {
        options = RenderOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const UsageError& error)
    {
        std::fprintf(stderr, "kestrel-render: %s\n%s", error.what(), RenderOptions::Usage());
        return kExitBadInput;
    }
    if (options.mMode == RenderOptions::Mode::Help)
    {
        std::printf("%s", RenderOptions::Usage());
        return 0;
    }

    try
    {
        EngineLibrary library;
        library.Load(std::filesystem::absolute(options.mEnginePath).string());
        FactoryPtr factory = library.CreateFactory();
        switch (options.mMode)
        {
        case RenderOptions::Mode::Info:
            PrintInfo(*factory);
            return 0;
        case RenderOptions::Mode::ListParameters:
            return ListParameters(options, *factory);
        default:
            return Render(options, *factory);
        }
    }
    catch (const UsageError& error) // also InputError
    {
        std::fprintf(stderr, "kestrel-render: %s\n", error.what());
        return kExitBadInput;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "kestrel-render: %s\n", error.what());
        return kExitRenderFailure;
    }
}
