// Parameter-name lists of the engine's DSP modules.
//
// The position of a name in its list is the parameter's index among the module's own parameters
// (for a generator after its 14 base parameters, for a container after all of its children's
// parameters: the first index of each list is given below), and the name is the last part of the
// parameter's engine-wide name ("FlangerBelLite_LFO_Waveform"). The names are the system's own
// keys, kept exactly as they are, including their spellings ("CurrentValueLFeedback") and the
// spaces of "Stereo Input Mix". Built at module load by BuildEngineTables, read-only afterwards;
// module constructors copy them.
//
// ParamNameListsWithoutReader holds 35 further lists of modules the engine does not build; no
// engine code reads them.
#pragma once

#include "engine/tables/ModuleTable.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Norvane::dsp {

using ParamNameList = std::vector<std::string>;
using ParamNameData = std::span<const std::string_view>;

// Read by Norvane::dsp::EnvFollower (unit module); first index 0.
extern engine::ModuleTable<ParamNameList> EnvFollowerParamNames;
// Read by Norvane::dsp::MultibandSplitter (unit module); first index 0.
extern engine::ModuleTable<ParamNameList> MultibandSplitterParamNames;
// Read by Norvane::dsp::NoiseGenerator (unit module); first index 0.
extern engine::ModuleTable<ParamNameList> NoiseGeneratorParamNames;
// Read by Norvane::dsp::LFO (generator: after the 14 base parameters); first index 14.
extern engine::ModuleTable<ParamNameList> LFOParamNames;
// Read by Norvane::dsp::Waveshaper (unit module); first index 0.
extern engine::ModuleTable<ParamNameList> WaveshaperParamNames;
// Read by Norvane::dsp::TubeScreamer808 (unit module); first index 0.
extern engine::ModuleTable<ParamNameList> TubeScreamer808ParamNames;
// Read by Norvane::dsp::Wavefolder (unit module); first index 0.
extern engine::ModuleTable<ParamNameList> WavefolderParamNames;
// Read by Norvane::dsp::BitCrusher (unit module); first index 0.
extern engine::ModuleTable<ParamNameList> BitCrusherParamNames;
// Read by Norvane::dsp::PitchShiftDelay (unit module); first index 0.
extern engine::ModuleTable<ParamNameList> PitchShiftDelayParamNames;
// Read by Norvane::dsp::SpaceEchoLite (unit module); first index 0.
extern engine::ModuleTable<ParamNameList> SpaceEchoLiteParamNames;
// Read by Norvane::dsp::MultibandCompressor (container: after its children's 77 parameters); first index 77.
extern engine::ModuleTable<ParamNameList> MultibandCompressorParamNames;
// Read by Norvane::dsp::OctaverDelay (container: after its two children's 32 parameters); first index 32.
extern engine::ModuleTable<ParamNameList> OctaverDelayParamNames;
// Read by Norvane::dsp::FlangerBelLite (container of one LFO: after its 25 parameters); first index 25.
extern engine::ModuleTable<ParamNameList> FlangerBelLiteParamNames;
// Read by Norvane::dsp::Juno6Chorus (container of one LFO: after its 25 parameters); first index 25.
extern engine::ModuleTable<ParamNameList> Juno6ChorusParamNames;

inline constexpr std::size_t ParamNameListWithoutReaderCount = 35;
extern engine::ModuleTable<ParamNameList> ParamNameListsWithoutReader[ParamNameListWithoutReaderCount];

// The names themselves, in list order; the start-up routine builds the lists above from them.
namespace detail {
extern const ParamNameData EnvFollowerParamNameData;
extern const ParamNameData MultibandSplitterParamNameData;
extern const ParamNameData NoiseGeneratorParamNameData;
extern const ParamNameData LFOParamNameData;
extern const ParamNameData WaveshaperParamNameData;
extern const ParamNameData TubeScreamer808ParamNameData;
extern const ParamNameData WavefolderParamNameData;
extern const ParamNameData BitCrusherParamNameData;
extern const ParamNameData PitchShiftDelayParamNameData;
extern const ParamNameData SpaceEchoLiteParamNameData;
extern const ParamNameData MultibandCompressorParamNameData;
extern const ParamNameData OctaverDelayParamNameData;
extern const ParamNameData FlangerBelLiteParamNameData;
extern const ParamNameData Juno6ChorusParamNameData;
extern const ParamNameData ParamNameDataWithoutReader[ParamNameListWithoutReaderCount];
} // namespace detail

// A list of exactly these names, in order, with capacity equal to its length.
ParamNameList MakeParamNameList(ParamNameData names);

} // namespace Norvane::dsp
