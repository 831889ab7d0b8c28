#include "jucenorvanelib/src/Tutorials/PresetClassificationTables.h"

#include <algorithm>

namespace Norvane::JuceNorvaneLib {

const StringList PresetTypeOrder = {
    "Bass", "Keys", "Lead", "Pad", "Piano", "Electric Piano", "Organ", "Strings", "Brass & Winds", "Drums",
    "Sequence", "Vocal", "Sound Effects", "Custom", "Template",
};

const std::array<TypeSubtypesMap, 2> PresetTypesAndSubtypes = {
    TypeSubtypesMap{
        {"Bass", {"Bass Line", "Hard Bass", "Plucked Bass", "Soft Bass", "Sub Bass"}},
        {"Brass & Winds",
         {"Brass Acoustic", "Brass Hybrid", "Brass Synth", "Winds Acoustic", "Winds Hybrid", "Winds Synth"}},
        {"Keys",
         {"Classic Synth Keys", "Lofi Keys", "Evolving Keys", "Percussive Keys", "Plucked Keys", "Bells",
          "Mallets"}},
        {"Lead",
         {"Solo Lead", "Poly Lead", "Big Lead", "Hard Lead", "Soft Lead", "Percussive Lead", "Plucked Lead",
          "Dirty Lead", "Synced Lead"}},
        {"Pad", {"Choir", "Atmosphere", "Classic Synth Pad", "Evolving Pad", "Bright Pad", "Strings Pad"}},
        {"Drums",
         {"Clap", "Cowbell", "Cymbal", "High Hat", "Kick", "Drum Kit", "Snare", "Tom", "Percussion",
          "Creative Drums", "Drum Loop"}},
        {"Sound Effects",
         {"Ambient SFX", "Nature Sounds", "Soundtrack", "Noise", "Creative SFX", "Machines", "Hit", "Sweeps",
          "Drone"}},
        {"Sequence", {"Arpeggio", "Rhythmic Sequence", "Noise Sequence", "Melodic Sequence"}},
        {"Strings", {"Bowed Strings", "Plucked Strings", "String Ensemble", "Guitar"}},
        {"Piano", {"Acoustic Grand", "Acoustic Upright", "Hybrid", "Percussive"}},
        {"Electric Piano", {"Clavinet", "Classic EP", "Creative EP", "Digital Piano"}},
        {"Organ", {"Combo Organ", "Synth Organ", "Tonewheel Organ", "Pipe Organ"}},
        {"Vocal", {"Real Choir", "Synth Choir", "Vocoder"}},
        {"Template", {}},
        {"Custom", {}},
    },
    TypeSubtypesMap{
        {"EQ",
         {"Classic EQ", "Dynamic EQ", "Graphical EQ", "Loudness Curve", "M/S EQ", "Resonant EQ", "Telephone FX",
          "Tilt", "Vocal Presence"}},
        {"Filter",
         {"Bandpass", "Comb Filter", "Envelope Filter", "Formant", "High pass", "Low pass", "Modulated Filter",
          "Multimode Filter", "Notch Filter", "Sequenced Filter", "Static Filter", "Wah FX"}},
        {"Dynamics",
         {"Clipper", "Compressor", "De-Esser", "Ducker", "Expander", "Gate", "Glue Comp", "Limiter",
          "Multiband Comp", "Levelling", "Transient Shaper", "Wobble"}},
        {"Reverb",
         {"Ambience Reverb", "Chamber", "Church Reverb", "Early Reflections", "FX Reverb", "Gated Reverb", "Hall",
          "IR Reverb", "Non Linear", "Plate", "Reverse Reverb", "Room", "Spring", "Studio Reverb"}},
        {"Delay",
         {"Analog Delay", "Creative Delay", "Digital Delay", "Doubler", "Looper", "M/S Delay", "Modulated Delay",
          "Multi-tap Delay", "Ping-Pong Delay", "Slap Delay", "Tape Delay"}},
        {"Modulation",
         {"Chorus", "Flanger", "Rotator", "Panner", "Phaser", "Ring Mod", "Sequenced Modulation", "Tremolo",
          "Vibrato", "Frequency Shifter"}},
        {"Distortion",
         {"Bass Amp", "Bitcrusher", "Cabinet & Speaker", "Feedback", "Fuzz", "Guitar Amp", "Multiband Distortion",
          "Overdrive", "Preamp", "Saturation", "Tube Distortion", "Waveshaper"}},
        {"Pitch",
         {"Arpeggiator", "Pitch Shifter", "Doubler", "Granular", "Harmonizer", "MicroShift", "Pitch Correction",
          "Octaver", "Unison/Spread", "Vocoder", "Tape Stop"}},
        {"Utilities",
         {"Audio Repair", "Dithering", "Gain", "Metering", "Noise Reduction", "Signal Generator", "Tuner",
          "Modulator", "Phase Correction"}},
        {"FX Chain", {"Bus Processing", "Channel Strip", "Mastering", "Mixing", "Multi FX"}},
        {"Other",
         {"Enhancer", "Exciter", "Imaging", "Mechanical", "Phase Shifter", "Spectral FX", "Sub Bass", "Surround",
          "Tape", "Template", "Time Stretch", "Vinyl"}},
        {"Rhythmic", {"Gated Rhythm", "Stutter", "Beat Repeat", "Groove & Swing", "Sequenced"}},
        {"Transition", {"Sweeps", "Risers"}},
        {"Texture", {"Crackles", "Ambiance", "Slow Movement", "Reverse"}},
        {"Stereo", {"Enhancer", "Modulated Stereo"}},
        {"Experimental", {"Glitches", "Sci-Fi"}},
        {"Template", {}},
        {"Custom", {}},
    },
};

const std::array<CharacteristicCategoryMap, 2> CharacteristicCategories = {
    CharacteristicCategoryMap{
        {"Characteristics",
         {"Acoustic", "Additive", " Ad Libs", "Amp", "Analog", "Arpeggiated", "Chord", "Delay", "Digital",
          "Distorted", "Dry", "Ensemble", "Evolving", "Filtered", "FM", "Gated", "Glide", "Glitch", "Granular",
          "Hoover", "Hybrid", "Layered", "Leslie", "Long", "Multi/Split", "Natural", "Noise", "Phrases",
          "Processed", "Random", "Reese", "Reverb", "Reversed", "Rise", "Sample-based", "Sequence/Loop", "Short",
          "Slow Attack", "Solo", "Stab", "Synced", "Synth", "Transient", "Tribute", "Vibrato", "Wah"}},
        {"Styles",
         {"Acid", "Airy", "Atmospheric", "Bizarre", "Bright", "Classic", "Clean", "Complex", "Dark", "Deep",
          "Dirty", "Funky", "Hard", "Harsh", "Huge", "Mellow", "Melodic", "Punchy", "Sad", "Sharp", "Simple",
          "Soft", "Soundscape", "Thin", "Warm"}},
        {"Genres",
         {"60s", "70s", "80s", "90s", "Ambient", "Bass Music", "Berlin", "Breakbeat", "Chiptune", "Cinematic",
          "Classical", "Disco", "Detroit", "Downtempo", "Drum & Bass", "Dub/Reggae", "Dubstep", "Electro",
          "Experimental", "Footwork", "Funk", "Fusion", "Future Bass", "Game Audio", "Grime", "Hard Techno",
          "Heavy Metal", "Hip Hop/Trap", "House", "IDM", "Industrial", "Indie Dance", "Jazz/Blues", "Jungle",
          "Latin", "Lofi", "Minimal", "Modern", "Pop", "Psytrance", "Reggaeton", "Rock", "Soundtrack",
          "Soul/R&B", "Synthwave", "Techno", "Trance", "Trip Hop", "Tropical House", "UK Garage", "World"}},
    },
    CharacteristicCategoryMap{
        {"Characteristics",
         {"Acoustic", "Bass", "Digital", "Distorted", "Drums", "Envelope Follower", "Evolving", "Feedback",
          "Filtered", "Gated", "Guitar", "Keys", "LFO", "Long Release", "Mechanical", "Mono", "Noise",
          "Orchestral", "Parallel", "Piano", "Plucks", "Random", "Resonant", "Reverse", "Rhythmic", "Rotating",
          "Sequenced", "Short Tail", "Side Chain", "Solid State", "Sound Effects", "Synth", "Tempo-Synced",
          "Threshold", "Transformer", "Transient", "Triggered", "Tube", "Vocals"}},
        {"Styles",
         {"Airy", "Atmospheric", "Bizarre", "Bright", "Chaotic", "Dark", "Dusty", "Fast", "Glitchy", "Harsh",
          "Hissy", "Hypnotic", "Loud", "Lush", "Mellow", "Metallic", "Piercing", "Pulsating", "Sci-Fi", "Shimmer",
          "Slammed", "Slow", "Subtle", "Thick", "Thin", "Warm", "Wide"}},
        {"Genres",
         {"60s", "70s", "80s", "90s", "Ambient", "Bass Music", "Berlin", "Breakbeat", "Chiptune", "Cinematic",
          "Classical", "Detroit", "Disco", "Downtempo", "Drum & Bass", "Dub / Reggae", "Dubstep", "Electro",
          "Experimental", "Footwork", "Funk", "Fusion", "Future Bass", "Game Audio", "Grime", "Hard Techno",
          "Heavy Metal", "Hip Hop / Trap", "House", "IDM", "Indie Dance", "Industrial", "Jazz / Blues", "Jungle",
          "Lofi", "Minimal", "Modern", "Neo-Classical", "Pop", "Psytrance", "Reggaeton", "Rock", "Soul / R&B",
          "Soundtrack", "Synthwave", "Techno", "Trance", "Trip Hop", "Tropical House", "UK Garage", "World"}},
    },
};

const std::map<std::string, std::map<std::string, std::string>> LegacyCharacteristicToSubtype = {
    {"Bass",
     {{"Aggressive", "Hard Bass"},
      {"Dark", "Sub Bass"},
      {"Digital", "Digital Bass"},
      {"Hard", "Hard Bass"},
      {"Quiet", "Sub Bass"},
      {"Short", "Plucked Bass"}}},
    {"Lead",
     {{"Aggressive", "Hard Lead"},
      {"Ambient", "Soft Lead"},
      {"Dark", "Soft Lead"},
      {"Ensemble", "Poly Lead"},
      {"Funky", "Solo Lead"},
      {"Hard", "Hard Lead"},
      {"Quiet", "Soft Lead"},
      {"Short", "Plucked Lead"},
      {"Simple", "Solo Lead"},
      {"Soft", "Soft Lead"}}},
    {"Pad",
     {{"Acid", "Bright Pad"},
      {"Aggressive", "Bright Pad"},
      {"Ambient", "Ambient Pad"},
      {"Bizarre", "Evolving Pad"},
      {"Bright", "Bright Pad"},
      {"Complex", "Evolving Pad"},
      {"Dark", "Ambient Pad"},
      {"Digital", "Bright Pad"},
      {"Hard", "Bright Pad"},
      {"Long", "Ambient Pad"},
      {"Quiet", "Ambient Pad"},
      {"Simple", "Ambient Pad"},
      {"Soft", "Ambient Pad"},
      {"Soundtrack", "Evolving Pad"}}},
    {"SFX", {{"Ambient", "Ambient SFX"}, {"Noise", "Noise"}, {"Soundtrack", "Soundtrack"}}},
    {"Strings", {{"Ensemble", "String Ensemble"}, {"Long", "Bowed Strings"}, {"Short", "Plucked Strings"}}},
};

const std::map<std::string, std::string> LegacyTypeRenames = {
    {"Percussive", "Drums"}, {"Percussion", "Drums"}, {"Brass", "Brass & Winds"},
    {"Synth Lead", "Lead"},  {"SFX", "Sound Effects"}, {"Guitar", "Keys"},
};

const std::map<std::string, std::map<std::string, std::string>> LegacySubtypeRenames = {
    {"Piano",
     {{"Grand Piano", "Acoustic Grand"},
      {"Upright Piano", "Acoustic Upright"},
      {"Cinematic Piano", "Hybrid"},
      {"Creative Piano", "Hybrid"}}},
    {"Brass & Winds",
     {{"Orchestral Brass", "Brass Acoustic"},
      {"Creative Brass", "Brass Hybrid"},
      {"Wind Ensemble", "Winds Hybrid"},
      {"Woodwind", "Winds Acoustic"},
      {"Synth Brass", "Brass Synth"}}},
};

const std::map<std::string, std::string> LegacyCharacteristicRenames = {
    {"Soundscapes", "Soundscape"},
    {"Sequence", "Sequence/Loop"},
    {"Overdrive", "Distorted"},
    {"Pop/Rock", "Pop"},
    {"Hip Hop / Trap", "Hip Hop/Trap"},
    {"Aggressive", ""},
    {"Arpeggio", ""},
    {"Kick", ""},
    {"Synth Choir", ""},
    {"Woodwind", ""},
    {"Initial", ""},
    {"Long", ""},
    {"Phase", ""},
    {"Quiet", ""},
};

// The per-product lists and their instruments are this system's own stand-in data: the host
// instrument's editions and three instruments with later factory packs of their own.
const FactoryPackLists FactoryPackNames = {
    {"Factory", "Zizuvaz Eridere"},
    {"Factory", "Mono", "Stereo", "MonoToStereo"},
    {
        StringList{"Factory", "Zizuvaz Eridere", "Orrery V2 Expansion", "Orrery V4 Expansion"},
        StringList{"Factory", "Zizuvaz Eridere", "Orrery V5 Expansion"},
        StringList{"Factory", "Lyrebird 1.5 Voices"},
        StringList{"Factory", "Zizuvaz Eridere", "Ibis 2.0 Sessions"},
        StringList{"Factory", "Oriole 1.2 Choirs", "Oriole 2.0 Ensembles"},
    },
    {{1, 0}, {50, 0}, {60, 1}, {26, 2}, {7, 3}, {13, 4}},
};

namespace {

VariationInfo StereoMono()
{
    return {"Variations", {"Stereo", "Mono"}, false};
}

VariationInfo StereoMonoToStereoMono()
{
    return {"Variations", {"Stereo", "MonoToStereo", "Mono"}, false};
}

VariationInfo StereoMonoToStereo()
{
    return {"Variations", {"Stereo", "MonoToStereo"}, false};
}

} // namespace

// Row 0 is the default; row 7 selects the voice edit mode of the two-program instrument; the
// other rows are the effects (category 9 in the instrument table) and three instruments with
// stereo and mono voicings.
const std::map<int32_t, VariationInfo> InstrumentVariations = {
    {0, {"", {"Undefined"}, false}},
    {7, {"Voice Edit Mode", {"Voice Mode", "Voice Mode", "Voice Mode"}, false}},
    {24, StereoMono()},
    {26, StereoMono()},
    {29, StereoMono()},
    {30, StereoMono()},
    {31, StereoMono()},
    {32, StereoMono()},
    {33, StereoMono()},
    {40, StereoMono()},
    {41, StereoMono()},
    {42, StereoMono()},
    {43, StereoMonoToStereoMono()},
    {44, StereoMonoToStereo()},
    {45, StereoMonoToStereo()},
    {46, StereoMonoToStereo()},
    {47, StereoMonoToStereoMono()},
    {48, StereoMono()},
    {49, StereoMonoToStereoMono()},
    {54, StereoMono()},
    {55, StereoMono()},
    {56, StereoMono()},
    {61, StereoMono()},
    {66, StereoMono()},
};

const std::map<int32_t, int32_t> SupersededInstruments = {
    {2, 57}, {3, 58}, {5, 59}, {6, 62}, {8, 63}, {9, 17}, {10, 64}, {12, 65}, {16, 28}, {18, 38}, {54, 61},
};

const std::map<int32_t, std::string> InstrumentDisplayNameOverrides = {
    {22, "Heron Brass"},      {35, "Bittern Reeds"},      {53, "Crane Horns"},   {66, "Albatross Sampler"},
    {69, "Stork Strings"},    {71, "Pelican Ensemble"},   {77, "Flamingo Bows"}, {78, "Cormorant Winds"},
    {84, "Gallinule Guitars"}, {96, "Morepork Sampler"},
};

const std::map<std::string, std::string> InstrumentNameRenames = {
    {"Heron Horns", "Heron Brass"},
    {"Loon Digital", "Loon"},
    {"Orrery Classic", "Orrery"},
};

std::optional<std::string> FindTypeOfSubtype(const std::string& subtype, bool isEffect)
{
    for (const auto& [type, subtypes] : PresetTypesAndSubtypes[VariantFor(isEffect)])
        if (std::find(subtypes.begin(), subtypes.end(), subtype) != subtypes.end())
            return type;
    return std::nullopt;
}

const StringList& GetSubtypesOfType(const std::string& type, bool isEffect)
{
    static const StringList kNone;
    const TypeSubtypesMap& types = PresetTypesAndSubtypes[VariantFor(isEffect)];
    const auto found = types.find(type);
    return found == types.end() ? kNone : found->second;
}

StringList CanonicalTypeOrder(const StringList& types)
{
    StringList ordered;
    for (const std::string& type : PresetTypeOrder)
        if (std::find(types.begin(), types.end(), type) != types.end())
            ordered.push_back(type);
    return ordered;
}

std::string CategoryOfCharacteristic(const std::string& value, bool isEffect)
{
    for (const auto& [category, values] : CharacteristicCategories[VariantFor(isEffect)])
        if (std::find(values.begin(), values.end(), value) != values.end())
            return category;
    return "Characteristics";
}

void FilterCharacteristics(std::map<std::string, StringList>& characteristics, bool isEffect)
{
    const CharacteristicCategoryMap& known = CharacteristicCategories[VariantFor(isEffect)];
    for (auto& [category, values] : characteristics)
    {
        const auto allowed = known.find(category);
        if (allowed == known.end())
            continue;
        std::erase_if(values, [&](const std::string& value) {
            return std::find(allowed->second.begin(), allowed->second.end(), value) == allowed->second.end();
        });
    }
}

bool IsFactoryPack(const std::string& pack, int32_t instrument, bool isEffect)
{
    const StringList* list = isEffect ? &FactoryPackNames.effects : &FactoryPackNames.instruments;
    const auto product = FactoryPackNames.productListOfInstrument.find(instrument);
    if (product != FactoryPackNames.productListOfInstrument.end())
        list = &FactoryPackNames.products[product->second];
    return std::find(list->begin(), list->end(), pack) != list->end();
}

const VariationInfo* FindVariationInfo(int32_t instrument)
{
    const auto found = InstrumentVariations.find(instrument);
    return found == InstrumentVariations.end() ? nullptr : &found->second;
}

std::optional<int32_t> FindSupersedingInstrument(int32_t instrument)
{
    const auto found = SupersededInstruments.find(instrument);
    if (found == SupersededInstruments.end())
        return std::nullopt;
    return found->second;
}

} // namespace Norvane::JuceNorvaneLib
