// Migration of presets written by older instrument versions or shipped in older factory libraries
// to the current parameter model (PresetData::Normalize and PresetData::MigrateParameters).
//
// Parameters are read with insert-on-read: reading a float that is missing creates it with 0, so a
// fix that tests "is 0" also adds the parameter. The constants that factory fixes compare and write
// are positions on the parameters' value grids (index i of c steps is i / (c - 1)), computed in
// single precision as the stored values are.
#include "jucenorvanelib/src/Preset/PresetData.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/Preset/PresetMappingValues.h"
#include "jucenorvanelib/src/Preset/PresetVariations.h"
#include "jucenorvanelib/src/Preset/PresetVersions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Norvane::JuceNorvaneLib {
namespace {

constexpr int32_t kHostInstrument = 60;
constexpr int32_t kDroppedChildrenInstrument = 58;

// The float parameters of one migration target: the preset itself (no prefix) or one of its
// children (prefix "_Slot" + n + "_").
class TargetParams
{
public:
    TargetParams(std::map<std::string, float>& params, std::string prefix)
        : mParams(params)
        , mPrefix(std::move(prefix))
    {
    }

    // Insert-on-read.
    float& operator[](const std::string& name) { return mParams[mPrefix + name]; }
    bool Is(const std::string& name, float value) { return (*this)[name] == value; }
    const float* Find(const std::string& name) const
    {
        const auto found = mParams.find(mPrefix + name);
        return found == mParams.end() ? nullptr : &found->second;
    }
    // The lookup that does not insert: a missing name is a damaged preset.
    float& Require(const std::string& name)
    {
        const auto found = mParams.find(mPrefix + name);
        if (found == mParams.end())
            throw std::out_of_range("invalid map<K, T> key");
        return found->second;
    }

private:
    std::map<std::string, float>& mParams;
    std::string mPrefix;
};

bool IsWhole(float value)
{
    return std::isfinite(value) && std::trunc(value) == value;
}

bool AtMost(const stlutils::Version& version, const stlutils::Version& limit)
{
    return stlutils::VersionLessOrEqual(version, limit);
}

// Instrument 25 once stored its algorithm on a 32-step grid; the current grid has 31 steps.
void MoveAlgorithmToCurrentGrid(TargetParams& params)
{
    constexpr float kStepOf31 = 0.032258064f;
    float& algorithm = params.Require("Algorithm");
    const float stored = algorithm;
    if (IsWhole(32.0f * stored))
        algorithm = std::trunc(32.0f * stored) * kStepOf31;
    if (IsWhole(31.0f * stored))
        algorithm = std::trunc(31.0f * stored) * kStepOf31;
}

// Instrument 51 changed the scale of its compressor input gains after 0.90.1.B and the curve of its
// vibrato depth after 0.90.5.B.
void MigrateInstrument51(TargetParams& params, const std::string& version)
{
    if (IsVersionLowerOrEqual(version, "0.90.1.B"))
    {
        for (const char* name : {"FX1_Compressor_InputGain", "FX2_Compressor_InputGain", "FX3_Compressor_InputGain"})
        {
            float& gain = params[name];
            gain = std::clamp(2.0f * gain - 0.5f, 0.0f, 1.0f);
        }
    }
    if (IsVersionLowerOrEqual(version, "0.90.5.B"))
    {
        float& depth = params["Vibrato_Depth"];
        const float v = depth;
        const float d = v > 0.5f ? (std::exp((2.0f * v - 1.0f) * -3.5f) - 1.0f) * 342.41077f
                                 : (std::exp((1.0f - 2.0f * v) * -3.5f) - 1.0f) * -342.41077f;
        depth = std::log(332.07083f - d + 1.0f) * 0.15384616f;
    }
}

void RenameLegacyHostMacros(PresetData& preset)
{
    for (int macro = 1; macro <= 4; ++macro)
    {
        const std::string m = std::to_string(macro);
        if (auto value = preset.mFloatParams.extract("Macro" + m))
            preset.mFloatParams["__Macro" + m] = value.mapped();
        if (auto name = preset.mStringParams.extract("Macro" + m + "_Name"))
            preset.mStringParams["__Macro" + m + "_Name"] = std::move(name.mapped());
    }
}

// ----- Factory content fixes -----

constexpr float kHalf = 0.5f;

void FixFactoryInstrument2(TargetParams& p)
{
    const float kFilterInput = 95.0f / 159.0f;
    const auto selectIsLowOrHigh = [&] { return p.Is("SELECT_FILTRE1", 0.0f) || p.Is("SELECT_FILTRE1", 1.0f); };
    if (p.Is("IN_FM2_FILTRE1", 0.0f))
    {
        p["IN_FM2_FILTRE1"] = kFilterInput;
        p["AMOUNT_FM2_FILTRE1"] = kHalf;
    }
    else if (p.Is("IN_FM3_FILTRE1", 0.0f))
    {
        p["IN_FM3_FILTRE1"] = kFilterInput;
        p["AMOUNT_FM3_FILTRE1"] = kHalf;
    }
    else if (p.Is("IN_FM1_FILTRE1", 0.0f) && !selectIsLowOrHigh())
    {
        p["IN_FM1_FILTRE1"] = kFilterInput;
        p["AMOUNT_FM1_FILTRE1"] = kHalf;
    }
    else if (p.Is("IN_RM1_FILTRE1", 0.0f) && selectIsLowOrHigh())
    {
        p["IN_RM1_FILTRE1"] = kFilterInput;
        p["AMOUNT_RES_FILTRE1"] = kHalf;
    }
    if (!p.Is("TRANCHE2U_1", kHalf) && !p.Is("TRANCHE2U_2", kHalf) && !p.Is("TRANCHE2U_3", kHalf) &&
        p.Is("TRANCHE2U_4", 1.0f))
        p["TRANCHE2U_4"] = kHalf;
}

void FixFactoryInstrument3(TargetParams& p)
{
    const float kInput = 8.0f / 15.0f;
    const float kOutput = 11.0f / 35.0f;
    const float kOldInput = 12.0f / 15.0f;
    const auto name = [](int i, const char* field) { return "MODULATION0" + std::to_string(i) + field; };
    for (int i = 1; i <= 8; ++i)
        if (p.Is(name(i, "_INPUT"), kInput) && p.Is(name(i, "_OUTPUT"), kOutput))
            return;
    int route = 0;
    for (int i = 1; i <= 8; ++i)
        if (p.Is(name(i, "_INPUT"), kOldInput))
            route = i;
    p[name(route, "_INPUT")] = kInput;
    p[name(route, "_AMOUNT")] = kHalf;
    p[name(route, "_OUTPUT")] = kOutput;
}

void FixFactoryInstrument8(TargetParams& p)
{
    const float kSource = 7.0f / 8.0f;
    const float kDestination = 8.0f / 26.0f;
    const auto source = [](int k) { return "Modulation " + std::to_string(k) + " Source"; };
    const auto destination = [](int k) { return "Modulation " + std::to_string(k) + " Destination"; };
    for (const char* name : {"VCF Modulation Source", "VCO1 Modulation Source", "VCO2 Modulation Source"})
        if (p.Is(name, 1.0f))
            return;
    for (int k = 1; k <= 8; ++k)
        if (p.Is(source(k), 1.0f))
            return;
    if (p.Is("VCF Modulation Source", kHalf))
        return;
    for (int k = 1; k <= 8; ++k)
        if (p.Is(source(k), kSource) && p.Is(destination(k), kDestination))
            return;
    for (int k = 1; k <= 8; ++k)
    {
        if (p.Is(source(k), 0.0f))
        {
            p[source(k)] = 1.0f;
            p["Modulation " + std::to_string(k) + " Amount"] = kHalf;
            p[destination(k)] = kDestination;
            return;
        }
    }
}

void FixFactoryInstrument27(TargetParams& p)
{
    const std::string envelope = "ModEnvelope_5_FunctionGenerator";
    if (!p.Is(envelope + "_Destination", 0.0f))
        return;
    float destinations = 0.0f;
    for (int i = 1; i <= 5; ++i)
        destinations += p["ModEnvelope_" + std::to_string(i) + "_FunctionGenerator_Destination"];
    const std::pair<const char*, float> settings[] = {
        {"_Destination", 30.0f / 84.0f},
        {"_Amount", kHalf},
        {"_RateSynced", 0.4f},
        {"_RateUnSynced", 0.4f},
        {"_Mode", 1.0f},
        {"_PointX1", 0.0f},
        {"_PointY1", kHalf},
        {"_PointX2", 0.25f},
        {"_PointY2", 1.0f},
        {"_PointX3", 0.75f},
        {"_PointY3", 0.0f},
        {"_PointX4", 1.0f},
        {"_PointY4", kHalf},
        {"_LastActivePointIndex", 0.2f},
    };
    for (const auto& [field, value] : settings)
        p[envelope + field] = value;
    if (destinations == 0.0f)
        p["Tanager_ModEnvelopes_OnOff"] = 1.0f;
}

// Factory packs other than "Factory" of instrument 36 without any sequencer routing get the step
// sequencer routed to the first free macro parameter.
void FixFactorySequencer36(TargetParams& p)
{
    const float kSequencerDestination = 6.0f / 69.0f;
    constexpr float kRouteAmount = 0.501f;
    const auto amount = [](int source, int out) {
        return "GroupModulations_Src" + std::to_string(source) + "_Out" + std::to_string(out) + "_Amount";
    };
    const auto presentAndNotHalf = [&](const std::string& name) {
        const float* value = p.Find(name);
        return value != nullptr && *value != kHalf;
    };

    bool busy = false;
    for (int out = 0; out <= 3; ++out)
        busy = busy || presentAndNotHalf(amount(1, out));
    if (busy)
    {
        bool stepsNeutral = true;
        for (int step = 1; step <= 32 && stepsNeutral; ++step)
            stepsNeutral = p.Is("GroupModulations_StepSeq_StepVal" + std::to_string(step), kHalf);
        if (stepsNeutral)
        {
            for (int out = 0; out <= 3; ++out)
                if (p.Find(amount(1, out)) != nullptr)
                    p[amount(1, out)] = kHalf;
            busy = false;
        }
    }
    if (busy || p.Is("Sequencer_KeyboardTranspose", 1.0f))
        return;

    bool routed = false;
    for (int k = 0; k <= 3; ++k)
    {
        if (p.Is("Param" + std::to_string(k + 1) + "_ModDest", kSequencerDestination))
        {
            routed = true;
            if (p.Find(amount(2, k)) == nullptr)
                p[amount(2, k)] = kRouteAmount;
        }
    }
    if (routed)
        return;
    for (int out = 0; out <= 3; ++out)
    {
        bool used = false;
        for (int source = 1; source <= 6 && !used; ++source)
            used = presentAndNotHalf(amount(source, out));
        if (!used)
        {
            p["Param" + std::to_string(out + 1) + "_ModDest"] = kSequencerDestination;
            p[amount(2, out)] = kRouteAmount;
            return;
        }
    }
}

void FixFactoryInstrument59(TargetParams& p)
{
    if (p.Is("Preamp Vibrato On", 0.0f))
    {
        p["Preamp Vibrato Intensity"] = 0.0f;
        p["Preamp Vibrato Speed"] = kHalf;
    }
    const float kStereoPanModule = 9.0f / 15.0f;
    const auto pedal = [](int number) { return "PedalRig_Pedal" + std::to_string(number); };
    for (int i = 4; i >= 1; --i)
        if (p.Is(pedal(i) + "_ModuleType", kStereoPanModule))
            return;
    if (!p.Is("Keyboard Model", 0.0f))
        return;
    for (int i = 4; i >= 1; --i)
    {
        if (p.Is(pedal(i) + "_ModuleType", 0.0f))
        {
            p[pedal(i) + "_ModuleType"] = kStereoPanModule;
            p[pedal(i) + "_StereoPan_LFO_MidiSync"] = 1.0f;
            p[pedal(i) + "_StereoPan_RateSync"] = 0.625f;
            p[pedal(i) + "_Wet"] = 0.0f;
            return;
        }
    }
}

void FixFactoryContent(TargetParams& p, int32_t instrument, const std::string& pack)
{
    switch (instrument)
    {
    case 2:
        FixFactoryInstrument2(p);
        break;
    case 3:
        FixFactoryInstrument3(p);
        break;
    case 8:
        FixFactoryInstrument8(p);
        break;
    case 11:
        if (p.Is("Tremolo On/Off", 0.0f))
            p["Tremolo Depth"] = p["Tremolo Rate"] = 0.0f;
        if (p.Is("Vibrato On/Off", 0.0f))
            p["Vibrato Depth"] = p["Vibrato Rate"] = 0.0f;
        break;
    case 12:
        if (p.Is("Resonator Mode", 0.0f))
        {
            p["Resonator Cutoff 1"] = p["Resonator Cutoff 2"] = p["Resonator Cutoff 3"] = 0.83f;
            p["Resonator Gain 1"] = 1.0f;
            p["Resonator Gain 2"] = p["Resonator Gain 3"] = 0.0f;
        }
        break;
    case 13:
        if (p.Is("Vibrato_Amp", 0.0f) && p.Is("Voice1_Osc1_Vibrato", 0.0f) && p.Is("Voice1_Osc2_Vibrato", 0.0f) &&
            p.Is("Voice1_Filter_Vibrato", 0.0f))
            p["Voice1_Osc1_Vibrato"] = p["Voice1_Osc2_Vibrato"] = p["Voice1_Filter_Vibrato"] = 1.0f;
        break;
    case 14:
        if (p.Is("Tremolo On/Off", 0.0f))
            p["Tremolo Rate"] = p["Tremolo Ratio"] = 0.0f;
        if (p.Is("AR Env On/Off", 0.0f))
            p["AR Env Attack"] = p["AR Env Release"] = 0.0f;
        break;
    case 15:
        for (const char* n : {"1", "2"})
            if (p.Is(std::string("Partial Modulation ") + n, 0.0f) &&
                p.Is(std::string("Index Envelope Sustain ") + n, 0.0f))
                p[std::string("Index Envelope Sustain ") + n] = 1.0f;
        break;
    case 26:
        for (int i = 1; i <= 10; ++i)
        {
            const std::string voice = "Voice" + std::to_string(i) + "_Lyrebird_Voice_";
            if (p.Is(voice + "VibratoToFilter", 0.0f) && p.Is(voice + "VibratoToLevel", 0.0f) &&
                p.Is(voice + "VibratoSpeed", 0.0f))
                p[voice + "VibratoSpeed"] = 0.62f;
        }
        break;
    case 27:
        FixFactoryInstrument27(p);
        break;
    case 28:
        for (const char* shelf : {"Low", "High"})
        {
            const std::string prefix = std::string("Equalizer ") + shelf + " Shelf ";
            if (p.Is(prefix + "Active", 0.0f))
            {
                p[prefix + "Active"] = 1.0f;
                p[prefix + "Gain"] = kHalf;
            }
        }
        break;
    case 36:
        if (pack != "Factory")
            FixFactorySequencer36(p);
        break;
    case 38:
        if (p.Is("Chorus Upper", 0.0f))
            p["Organ Chorus Type"] = 0.0f;
        break;
    case 59:
        FixFactoryInstrument59(p);
        break;
    default:
        break;
    }
}

// ----- Macro targets of instruments whose parameter lists changed -----

std::vector<int32_t> IndexRun(int32_t first, int32_t step, int count)
{
    std::vector<int32_t> indices;
    for (int i = 0; i < count; ++i)
        indices.push_back(first + step * i);
    return indices;
}

// The limits are the first three numbers of the releases' version texts, which are all that the
// comparison reads ("0.90.1.2234" is 0.90.1, "0.90.0.B" is 0.90.0).
void RewriteMacroTargets(const MappingRewriteContext& context, int32_t instrument, const stlutils::Version& version)
{
    switch (instrument)
    {
    case 15:
        if (AtMost(version, {2, 8, 0}))
            RemapMacroTargetsByList(context, "Macro3", {10514}, 0);
        break;
    case 25:
        if (AtMost(version, {1, 8, 0}))
            RemapMacroTargetsByList(context, "Macro1", {11390}, 0);
        break;
    case 35:
        if (AtMost(version, {1, 4, 0}))
            RemapMacroTargetsByList(context, "Macro3", IndexRun(10448, 18, 24), 6);
        break;
    case 36:
        if (AtMost(version, {1, 4, 0}))
            RemapMacroTargetsByList(context, "Macro4", {11030, 11031, 11032, 11033}, 20);
        break;
    case 52:
        if (AtMost(version, {1, 1, 1}))
        {
            RemapMacroTargetsByList(context, "Macro1", {10566, 10567, 10579}, 0);
            std::vector<int32_t> groups;
            for (int32_t g = 0; g < 12; ++g)
                for (int32_t k = 0; k < 3; ++k)
                    groups.push_back(10444 + k + 9 * g);
            RemapMacroTargetsByList(context, "Macro4", std::move(groups), 22);
        }
        break;
    case 68:
        if (AtMost(version, {0, 90, 0}))
            for (const char* macro : {"Macro1", "Macro2", "Macro3", "Macro4"})
                ShiftMacroTargets(context, macro, {92, 136, 269, 402}, {2, 1, 1, 1});
        break;
    case 75:
        if (AtMost(version, {0, 90, 1}))
            for (const char* macro : {"Macro1", "Macro2", "Macro3", "Macro4"})
                ShiftMacroTargets(context, macro, {91}, {5});
        break;
    default:
        break;
    }
}

// Host multis of 5.4.1 to 5.4.3 stored the dry/wet of their vocoder effect (index 9 of the 13 FX
// kinds) at half its value.
void DoubleVocoderDryWet(std::map<std::string, float>& params)
{
    for (const auto& [selector, dryWet] :
         {std::pair{"FX1_SELECTOR", "FX1_Dry_Wet"}, std::pair{"FX2_SELECTOR", "FX2_Dry_Wet"}})
    {
        const auto kind = params.find(selector);
        const auto amount = params.find(dryWet);
        if (kind != params.end() && amount != params.end() && NormalisedStepIndex(kind->second, 13) == 9)
            amount->second = std::min(2.0f * amount->second, 1.0f);
    }
}

} // namespace

bool PresetData::Normalize()
{
    mId.MigrateTypeAndCharacteristics();
    MigrateParameters(0);
    for (PresetDataId& child : mChildren)
        child.MigrateTypeAndCharacteristics();

    if (mId.mInstrument == kDroppedChildrenInstrument && mId.mMode == PresetDataId::eMode_Single)
    {
        mGrandChildren.clear();
        mChildren.clear();
    }
    else if (mId.mInstrument == kHostInstrument && mId.mMode == PresetDataId::eMode_Multi && mChildren.size() >= 2 &&
             mGrandChildren.size() >= 2)
    {
        for (size_t child = 0; child < 2; ++child)
            if (mChildren[child].mInstrument == kDroppedChildrenInstrument)
                mGrandChildren[child].clear();
    }

    for (size_t child = 1; child <= mChildren.size(); ++child)
        MigrateParameters(static_cast<int>(child));
    return true;
}

bool PresetData::MigrateParameters(int target)
{
    if (target < 0 || static_cast<size_t>(target) > mChildren.size())
        return true;
    const PresetDataId& identity = target == 0 ? mId : mChildren[static_cast<size_t>(target) - 1];
    const int32_t instrument = identity.mInstrument;
    const std::string version = identity.mInstrumentVersion;
    if (target > 0 && instrument == 0)
        return true;
    const std::string prefix = target == 0 ? std::string() : "_Slot" + std::to_string(target) + "_";
    TargetParams params(mFloatParams, prefix);

    if (instrument == 25)
        MoveAlgorithmToCurrentGrid(params);

    // For a child, the version-gated and factory fixes work on the child's own names and version,
    // so that they never write unprefixed entries into the host preset.
    if (instrument == 51)
        MigrateInstrument51(params, version);

    const bool hostFamily = mId.mInstrument == kHostInstrument || mId.mInstrument == 1;
    if (hostFamily && IsVersionLower(mId.mInstrumentVersion, "4.90.0"))
        RenameLegacyHostMacros(*this);

    if (target == 0 && mId.mInstrument == kHostInstrument && mId.mMode == PresetDataId::eMode_Multi && !IsFullMulti())
    {
        CLog::Log("common", CLog::Notice, "Remove macros on slot 0 on orrery single preset");
        RemoveMacroMappedEntries();
    }

    if (mId.mFactory)
        FixFactoryContent(params, instrument, mId.mPack);

    const MappingRewriteContext context{*this, prefix};
    if (!mId.mFactory)
    {
        const stlutils::Version ownVersion = stlutils::ParseVersion(mId.mInstrumentVersion);
        struct Rebase
        {
            int32_t instrument;
            stlutils::Version lastVersion;
            uint32_t first;
            uint32_t last;
        };
        static constexpr Rebase kRebases[] = {{38, {2, 1, 1}, 369, 386},
                                              {4, {3, 5, 1}, 1004, 1009},
                                              {11, {2, 5, 1}, 108, 132},
                                              {27, {1, 5, 1}, 254, 256}};
        for (const Rebase& rebase : kRebases)
            if (mId.mInstrument == rebase.instrument && AtMost(ownVersion, rebase.lastVersion))
                RebaseMappedIndices(context, rebase.first, rebase.last);
    }

    const stlutils::Version targetVersion = stlutils::ParseVersion(version);
    RewriteMacroTargets(context, instrument, targetVersion);

    // Only for the preset itself: its children's versions say nothing about the host's effects, and
    // doubling once per child would overshoot. The upper limit is the release "5.4.3.B".
    if (target == 0 && mId.mInstrument == kHostInstrument && mId.mMode == PresetDataId::eMode_Multi &&
        AtMost({5, 4, 1}, targetVersion) && AtMost(targetVersion, {5, 4, 3}))
        DoubleVocoderDryWet(mFloatParams);
    return true;
}

} // namespace Norvane::JuceNorvaneLib
