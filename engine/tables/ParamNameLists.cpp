#include "engine/tables/ParamNameLists.h"

namespace Norvane::dsp {

engine::ModuleTable<ParamNameList> EnvFollowerParamNames;
engine::ModuleTable<ParamNameList> MultibandSplitterParamNames;
engine::ModuleTable<ParamNameList> NoiseGeneratorParamNames;
engine::ModuleTable<ParamNameList> LFOParamNames;
engine::ModuleTable<ParamNameList> WaveshaperParamNames;
engine::ModuleTable<ParamNameList> TubeScreamer808ParamNames;
engine::ModuleTable<ParamNameList> WavefolderParamNames;
engine::ModuleTable<ParamNameList> BitCrusherParamNames;
engine::ModuleTable<ParamNameList> PitchShiftDelayParamNames;
engine::ModuleTable<ParamNameList> SpaceEchoLiteParamNames;
engine::ModuleTable<ParamNameList> MultibandCompressorParamNames;
engine::ModuleTable<ParamNameList> OctaverDelayParamNames;
engine::ModuleTable<ParamNameList> FlangerBelLiteParamNames;
engine::ModuleTable<ParamNameList> Juno6ChorusParamNames;
engine::ModuleTable<ParamNameList> ParamNameListsWithoutReader[ParamNameListWithoutReaderCount];

namespace detail {

namespace {

constexpr std::string_view EnvFollowerNames[] = {
    "Attack", "Release", "RMSWindowDurationMs", "FixedLinearGain", "Gain", "StereoInput", "Threshold",
    "ThresholdActive", "Source", "ConfClipOutput", "EnableFeedbacks", "ConfCntrlRateOutput"
};
constexpr std::string_view MultibandSplitterNames[] = {
    "LowMidCrossover", "MidHighCrossover", "LowOnOff", "HighOnOff", "Stereo"
};
constexpr std::string_view NoiseGeneratorNames[] = {
    "NoiseType", "NoiseColor"
};
constexpr std::string_view LFONames[] = {
    "Waveform", "Amp", "Smooth", "SmoothRateLinked", "Fade", "Stereo", "StereoSpread", "SnHStereoMode",
    "Unipolar", "CurrentPhaseFeedback", "CurrentValueLFeedback"
};
constexpr std::string_view WaveshaperNames[] = {
    "Drive", "OutGain", "Wet", "Overload", "Stereo", "AutoComp"
};
constexpr std::string_view TubeScreamer808Names[] = {
    "DryWet", "Drive", "Tone", "Level", "Stereo", "InGainCompensated", "ClippingLED"
};
constexpr std::string_view WavefolderNames[] = {
    "Type", "Wet", "Drive", "OutputGain", "Overload", "Stereo", "Upsmp", "AntiAl", "AutoComp",
    "eConfFeedbackOn", "ConfGainStagingIn", "ConfGainStagingOut"
};
constexpr std::string_view BitCrusherNames[] = {
    "Wet", "Bitdepth", "Downsample", "Frequency", "StereoBC", "Aliasing", "Jitter", "JitterRate", "JitterMode",
    "Mode", "Scale", "ConfDownSample", "ConfAliasing", "ConfScale", "ConfFeedbackOn", "InGainCompensated"
};
constexpr std::string_view PitchShiftDelayNames[] = {
    "Stereo", "DelayTimeMs", "DelayTimeSynced", "Feedback", "PitchShift", "Window", "Spray", "HPFreq",
    "LPFreq", "MidiSync", "RateSyncedType", "DelayOffset", "Detune", "ModDelayConnected", "ModOffsetConnected",
    "ModPitchShiftConnected"
};
constexpr std::string_view SpaceEchoLiteNames[] = {
    "InputVolume", "DelayTime", "DelayTimeFine", "Intensity", "DryWet", "DelayTimeType", "DelayTimeSynced",
    "DelayType", "StereoWidth", "StereoWidthPP", "LPFreq", "HPFreq", "PeakMeter", "ConfInGainCompensated"
};
constexpr std::string_view MultibandCompressorNames[] = {
    "LowOnOff", "HighOnOff", "RMS", "KneeWidth", "StereoLinked", "Output", "Time", "Amount", "Stereo",
    "Attack", "Release", "Input", "Mode", "ConfInGainCompensated"
};
constexpr std::string_view OctaverDelayNames[] = {
    "Mode", "Stereo", "DryWet", "DelayTimeMs", "DelayTimeSynced", "Feedback", "PitchShift", "Window", "Spray",
    "HPFreq", "LPFreq", "MidiSync", "RateSyncedType", "DelayOffset", "Detune"
};
constexpr std::string_view FlangerBelLiteNames[] = {
    "MixWet", "Regen", "AutoRateUnSync", "AutoRateSync", "AutoSync", "AutoDepth", "ManualRange", "ReverseMod",
    "Stereo Input Mix"
};
constexpr std::string_view Juno6ChorusNames[] = {
    "ModeSelector", "WetMix", "RateHz", "MidiSync", "RateSync", "DepthMs", "ManLFOPhase", "NoiseGaindB",
    "WetMixKnobOn", "DistA", "DistB", "OutputGainLin"
};
constexpr std::string_view UnreadNames1[] = {
    "Mode"
};
constexpr std::string_view UnreadNames2[] = {
    "AnalysisWindowSize", "ConfidenceThreshold", "DetectedPitch"
};
constexpr std::string_view UnreadNames3[] = {
    "Probability", "Correlation", "GateOut"
};
constexpr std::string_view UnreadNames4[] = {
    "NbSteps", "CurrentStep"
};
constexpr std::string_view UnreadNames5[] = {
    "InpLvl", "BP1Lvl", "BP2Lvl", "SelfOscillate", "ConfDispInpLvl", "DispAmtInpLvl", "ConfDispBP1Lvl",
    "DispAmtBP1Lvl", "ConfDispBP2Lvl", "DispAmtBP2Lvl", "ConfAutoComp", "ConfCrosstalk", "ConfLinearDrive",
    "ConfBypassFilter", "Stereo"
};
constexpr std::string_view UnreadNames6[] = {
    "ThreshLvl", "Stereo"
};
constexpr std::string_view UnreadNames7[] = {
    "Stereo", "PreDelay", "PitchShift", "Spray", "ModDelayConnected"
};
constexpr std::string_view UnreadNames8[] = {
    "NbSteps", "CurrentStep", "Smooth", "LoopMode", "RandomAmount"
};
constexpr std::string_view UnreadNames9[] = {
    "Freq", "Coarse", "Quantize", "Scale", "Fine", "FrameIndex", "Morph", "ModOscWf", "ModOscTuningMode",
    "ModOscCoarse", "ModOscFreq", "ModOscFine", "ModOscRatio", "FreqCoeff", "FMAmount", "RMAmount", "ModType",
    "Phase", "PMAmount", "PhaseTransform", "PhaseDist", "PDAmount", "Fold", "FoldAmount", "FoldSourceIndex",
    "Sync", "MainVolume", "ModOscVolume", "MasterTuneFactor", "KeyTrack", "IsStereo", "CrossModConnected",
    "DoubleCrossModConnected"
};
constexpr std::string_view UnreadNames10[] = {
    "Freq", "Semitone", "Finetune", "Phase", "Waveform", "HardSyncMaster"
};
constexpr std::string_view UnreadNames11[] = {
    "RiseTime", "FallTime", "LinkTimes", "UseClock", "UseWhiteNoise", "GateOut", "ConfSmoothMode"
};
constexpr std::string_view UnreadNames12[] = {
    "DelayTime", "DelayTimeSynced", "FeedbackAmount", "LFORateUnSynced", "LFODepth", "FeedbackTone",
    "RateSyncedType", "DryWet"
};
constexpr std::string_view UnreadNames13[] = {
    "SlowFast", "ClickVolume", "Brake", "Model", "HornSlowSpeed", "HornFastSpeed", "HornAccel",
    "DrumSlowSpeed", "DrumFastSpeed", "DrumAccel", "HornDrumBalance", "StereoSpread", "RotaryMix",
    "DrumRotorMode", "DryWet", "HornCrossOvHPFreq", "HornCrossOvHPQ", "DrumCrossOvLPFreq", "DrumCrossOvLPQ",
    "TreblePeakFreq", "TreblePeakQ", "TreblePeakGain", "BassPeakFreq", "BassPeakQ", "BassPeakGain",
    "FinalLPFreq", "FinalLPQ", "TestModelUseComb", "CombTypeClosed", "LinearGainDrum", "LinearGainHorn",
    "MainGaindB"
};
constexpr std::string_view UnreadNames14[] = {
    "Cutoff", "Resonance", "MultiMode", "BandPassSwitch", "Stereo", "FMAmount"
};
constexpr std::string_view UnreadNames15[] = {
    "Cutoff", "Resonance", "Type", "LimitRes", "Stereo", "FMAmount", "InvertPhase"
};
constexpr std::string_view UnreadNames16[] = {
    "Freq", "Mode", "Width", "WidthBP", "Stereo"
};
constexpr std::string_view UnreadNames17[] = {
    "FreqShift", "Vowel", "Q", "Blend", "Stereo", "Singer"
};
constexpr std::string_view UnreadNames18[] = {
    "Shape", "RateUnsynced", "RateControl", "RateSynced", "MidiSync", "OutputFeedback"
};
constexpr std::string_view UnreadNames19[] = {
    "Rate", "RateSync", "Feedback", "Depth", "PolesNb", "Sync", "Stereo"
};
constexpr std::string_view UnreadNames20[] = {
    "InGain", "Cutoff", "Feedback", "DryWet", "SelfOsc", "WetGain", "FMAmount", "Stereo", "HQ"
};
constexpr std::string_view UnreadNames21[] = {
    "Mode", "LedOut", "LevelAmount", "LevelOffset", "VactrolAttack", "VactrolRelease", "VactrolTime", "Stereo",
    "AudioRate"
};
constexpr std::string_view UnreadNames22[] = {
    "Gain", "Kp", "Gp", "Dp", "Kn", "Gn", "Dn"
};
constexpr std::string_view UnreadNames23[] = {
    "Cutoff", "Stereo"
};
constexpr std::string_view UnreadNames24[] = {
    "Bass", "Mid", "Treble", "Volume", "Bright", "ReverbLevel", "Speed", "Intensity", "MvPulled",
    "MasterVolume", "OnAxis"
};
constexpr std::string_view UnreadNames25[] = {
    "DelayTimeSec", "MidiSync", "DelayTimeSynced"
};
constexpr std::string_view UnreadNames26[] = {
    "Bypass", "Stereo"
};
constexpr std::string_view UnreadNames27[] = {
    "Feedback", "Bypass", "Trimmer", "NbPoles", "Stereo", "SilentBypass", "SpreadLDR", "FilterBypass",
    "DryWet"
};
constexpr std::string_view UnreadNames28[] = {
    "Flip", "Bits", "GateOut"
};
constexpr std::string_view UnreadNames29[] = {
    "Freq", "CoarseTune", "Quantize", "Scale", "FineTune", "ModMix", "FMGain", "HardSync", "Osc1Range",
    "Osc2Range", "Osc3Range", "Osc1Wave", "Osc2Wave", "Osc3Wave", "Osc1PulseWidth", "Osc2PulseWidth",
    "Osc3PulseWidth", "Osc1Volume", "Osc2Volume", "Osc3Volume", "Osc1Detune", "Osc2Detune", "Osc3Detune",
    "Osc2FreqOffset", "Osc3FreqOffset", "Osc2FreqOffsetMode", "Osc3FreqOffsetMode", "Osc1Key", "Osc2Key",
    "Osc3Key", "Osc1FM", "Osc2FM", "Osc3FM", "NoiseGain", "NoiseType", "ModOscOn", "PitchDriftST",
    "MasterTuneFactor", "KeyTrack", "IsStereo", "CrossModConnected"
};
constexpr std::string_view UnreadNames30[] = {
    "Threshold", "Hold", "Output"
};
constexpr std::string_view UnreadNames31[] = {
    "Calibration", "Output"
};
constexpr std::string_view UnreadNames32[] = {
    "Delay", "Depth", "Freq", "Dry", "FForward", "FBack", "Stereo", "PanStereo", "IntType", "FbkLPF",
    "FfwdLPF", "FcLPF", "FbkHPF", "FfwdHPF", "FcHPF", "Voices", "LFOType", "Bypass", "Separation",
    "DryWetCtrlCoupled", "FreqSpreadAmount", "DepthSpreadAmount", "PhaseSpreadFactor", "CommomFbk",
    "FixDelayFbk", "UseDryXinsteadofU", "OutLFO"
};
constexpr std::string_view UnreadNames33[] = {
    "Predelay", "E_Id1", "E_Id2", "Decay", "E_Dd1", "E_Dd2", "LPBandWith", "HPBandWith", "Damping", "Wet",
    "ModDelay", "E_Excursion", "E_MKFosc", "E_MDFosc", "E_Size", "Bypass", "EarlySize", "EarlyMix",
    "InvertEarly", "OutputGain"
};
constexpr std::string_view UnreadNames34[] = {
    "Wet", "Gain", "Type", "Step", "AntiAl", "UpSamp", "T5LPFOn", "T5FcLPF", "T5HPFOn", "T5Wet", "LPFiltOrder",
    "UpSampByBuffers"
};
constexpr std::string_view UnreadNames35[] = {
    "Wet", "IRGain", "PreDelayMs", "Decay", "Stretch", "LengthFactor", "EngineCrossfadeDuration",
    "ImpulseUpdateBehaviour", "ImpulseUpdatePollingTime", "ImpulseFadeBehaviour"
};

} // namespace

constinit const ParamNameData EnvFollowerParamNameData{EnvFollowerNames};
constinit const ParamNameData MultibandSplitterParamNameData{MultibandSplitterNames};
constinit const ParamNameData NoiseGeneratorParamNameData{NoiseGeneratorNames};
constinit const ParamNameData LFOParamNameData{LFONames};
constinit const ParamNameData WaveshaperParamNameData{WaveshaperNames};
constinit const ParamNameData TubeScreamer808ParamNameData{TubeScreamer808Names};
constinit const ParamNameData WavefolderParamNameData{WavefolderNames};
constinit const ParamNameData BitCrusherParamNameData{BitCrusherNames};
constinit const ParamNameData PitchShiftDelayParamNameData{PitchShiftDelayNames};
constinit const ParamNameData SpaceEchoLiteParamNameData{SpaceEchoLiteNames};
constinit const ParamNameData MultibandCompressorParamNameData{MultibandCompressorNames};
constinit const ParamNameData OctaverDelayParamNameData{OctaverDelayNames};
constinit const ParamNameData FlangerBelLiteParamNameData{FlangerBelLiteNames};
constinit const ParamNameData Juno6ChorusParamNameData{Juno6ChorusNames};
constinit const ParamNameData ParamNameDataWithoutReader[ParamNameListWithoutReaderCount] = {
    ParamNameData{UnreadNames1},
    ParamNameData{UnreadNames2},
    ParamNameData{UnreadNames3},
    ParamNameData{UnreadNames4},
    ParamNameData{UnreadNames5},
    ParamNameData{UnreadNames6},
    ParamNameData{UnreadNames7},
    ParamNameData{UnreadNames8},
    ParamNameData{UnreadNames9},
    ParamNameData{UnreadNames10},
    ParamNameData{UnreadNames11},
    ParamNameData{UnreadNames12},
    ParamNameData{UnreadNames13},
    ParamNameData{UnreadNames14},
    ParamNameData{UnreadNames15},
    ParamNameData{UnreadNames16},
    ParamNameData{UnreadNames17},
    ParamNameData{UnreadNames18},
    ParamNameData{UnreadNames19},
    ParamNameData{UnreadNames20},
    ParamNameData{UnreadNames21},
    ParamNameData{UnreadNames22},
    ParamNameData{UnreadNames23},
    ParamNameData{UnreadNames24},
    ParamNameData{UnreadNames25},
    ParamNameData{UnreadNames26},
    ParamNameData{UnreadNames27},
    ParamNameData{UnreadNames28},
    ParamNameData{UnreadNames29},
    ParamNameData{UnreadNames30},
    ParamNameData{UnreadNames31},
    ParamNameData{UnreadNames32},
    ParamNameData{UnreadNames33},
    ParamNameData{UnreadNames34},
    ParamNameData{UnreadNames35},
};

} // namespace detail

ParamNameList MakeParamNameList(ParamNameData names)
{
    ParamNameList list;
    list.reserve(names.size());
    for (std::string_view name : names)
        list.emplace_back(name);
    return list;
}

} // namespace Norvane::dsp
