// ContentLoader: the parameter sections ("vst" and "internal") and the reader of one "param"
// element with its 81 attributes (ParamAttributes.h).
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/Samples/ISamplesManager.h"
#include "wrapperlib/src/NorvaneProcessor/ParamAttributes.h"
#include "wrapperlib/src/NorvaneProcessor/ParametersParsingHelper.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace Norvane::WrapperLib {

namespace {

constexpr const char* kCategory = "description";

// Reserved VST parameters added after the section: 94, plus the 2080 MIDI CC helpers on a primary
// load; reserved internal parameters: 63.
constexpr uint64_t kReservedVstCount = 94;
constexpr uint64_t kReservedVstCountWithHelpers = kReservedVstCount + InstrumentParamDesc::kMidiCCHelperCount;
constexpr uint64_t kReservedInternalCount = 63;

// The host's MIDI controller parameters and their controller numbers (VST3 numbering).
struct MidiControllerParam
{
    const char* mName;
    uint32_t mController;
};
constexpr std::array<MidiControllerParam, 14> kMidiControllerParams{{
    {"VST3_PitchBend", 129},
    {"VST3_AfterTouch", 128},
    {"VST3_CtrlSustainOnOff", 64},
    {"VST3_CtrlSustenutoOnOff", 66},
    {"VST3_CtrlSoftPedalOnOff", 67},
    {"VST3_CtrlExpression", 11},
    {"VST3_CtrlModWheel", 1},
    {"VST3_CtrlBreath", 2},
    {"VST3_CtrlAllNotesOff", 123},
    {"VST3_CtrlAllSoundsOff", 120},
    {"VST3_CtrlOmniModeOff", 124},
    {"VST3_CtrlOmniModeOn", 125},
    {"VST3_CtrlPolyModeOnOff", 126},
    {"VST3_CtrlPolyModeOn", 127},
}};

bool IsElement(const xml_tools::Node* node)
{
    return node->type() == rapidxml::node_element;
}

std::string_view NameOf(const xml_tools::Node* node)
{
    return std::string_view(node->name(), node->name_size());
}

// The first child element named `name`; a later sibling of that name throws.
xml_tools::Node* FindSection(xml_tools::Node* root, const std::string& name)
{
    xml_tools::Node* section = root->first_node(name.c_str(), name.size());
    if (!section)
        NORVANE_THROW("Node (" + name + ") required not defined ");
    if (section->next_sibling(name.c_str(), name.size()))
        NORVANE_THROW("Only one " + name + " node is allowed");
    return section;
}

int32_t TruncateToInt32(double value)
{
    const double truncated = std::trunc(value);
    if (!(truncated >= std::numeric_limits<int32_t>::min() && truncated <= std::numeric_limits<int32_t>::max()))
        NORVANE_THROW("Value out of the 32-bit range: " + std::to_string(value));
    return static_cast<int32_t>(truncated);
}

// The attributes of one "param" element filed by number, with the readers of the value forms.
class ParamAttributes
{
public:
    ParamAttributes(const xml_tools::Node* element, const ArithmeticExpression::HashConstants& constants)
        : mConstants(constants)
    {
        mAttributes.fill(nullptr);
        const ParamAttributeMap& index = ParamAttributeIndex();
        for (const xml_tools::Attribute* attribute = element->first_attribute(); attribute;
             attribute = attribute->next_attribute())
        {
            const auto found = index.find(std::string_view(attribute->name(), attribute->name_size()));
            if (found != index.end())
                mAttributes[found->second] = attribute; // a repeated name: the later one counts
        }
    }

    // Messages name the parameter by its full name once it is known.
    void SetParamName(const std::string& name) { mParamName = name; }

    bool Has(ParamAttribute attribute) const { return mAttributes[attribute] != nullptr; }

    std::string Text(ParamAttribute attribute) const
    {
        const xml_tools::Attribute* found = mAttributes[attribute];
        return found ? std::string(found->value(), found->value_size()) : std::string();
    }

    std::string Required(ParamAttribute attribute) const
    {
        if (!Has(attribute))
            NORVANE_THROW("Attribute (" + GetParamAttributeName(attribute) + ") required not defined");
        return Text(attribute);
    }

    std::string TextWithIndices(ParamAttribute attribute, int32_t offset = 0) const
    {
        return ReplaceBlockIndices(Text(attribute), mParamName, offset);
    }

    bool Bool(ParamAttribute attribute) const
    {
        return xml_tools::ParseBool(Text(attribute), GetParamAttributeName(attribute), mParamName);
    }

    bool ConstantBool(ParamAttribute attribute) const
    {
        return xml_tools::GetAttribute(mAttributes[attribute], mParamName, mConstants);
    }

    double Expression(ParamAttribute attribute) const
    {
        return ArithmeticExpression::Evaluate(Text(attribute), mConstants);
    }

    // C atof: the leading number, 0 when there is none.
    float Decimal(ParamAttribute attribute) const
    {
        try
        {
            return static_cast<float>(stlutils::StoD(Text(attribute)));
        }
        catch (const std::invalid_argument&)
        {
            return 0.0f;
        }
    }

    // C atoi: the leading integer, 0 when there is none.
    int32_t LeadingInteger(ParamAttribute attribute) const
    {
        try
        {
            return stlutils::StoI(Text(attribute));
        }
        catch (const std::exception&)
        {
            return 0;
        }
    }

    // std::stoi: the leading integer; none (or out of range) throws the standard message.
    int32_t Integer(ParamAttribute attribute) const { return stlutils::StoI(Text(attribute)); }

    const ArithmeticExpression::HashConstants& Constants() const { return mConstants; }

private:
    std::array<const xml_tools::Attribute*, kParamAttributeCount> mAttributes{};
    const ArithmeticExpression::HashConstants& mConstants;
    std::string mParamName;
};

// "<prefix>" + ("_" when underscore) + value, or the prefix alone for an empty value.
std::string Prefixed(const std::string& prefix, bool underscore, const std::string& value)
{
    if (value.empty())
        return prefix;
    return prefix + (underscore ? "_" : "") + value;
}

void ReadNames(ParamDescriptor& descriptor, ParamAttributes& attributes,
               const ContentLoader::ParamNamingContext& naming)
{
    const std::string name = attributes.Required(kAttrName);
    descriptor.mName =
        naming.mInBlockNodeName.empty() ? name : Prefixed(naming.mInBlockNodeName, naming.mUnderscore, name);
    attributes.SetParamName(descriptor.mName);

    descriptor.mDisplayName = attributes.Has(kAttrDisplayName) ? attributes.TextWithIndices(kAttrDisplayName) : name;
    if (!naming.mInBlockDisplayName.empty())
        descriptor.mDisplayName = descriptor.mDisplayName.empty()
                                      ? naming.mInBlockDisplayName
                                      : naming.mInBlockDisplayName + " " + descriptor.mDisplayName;
    if (attributes.Has(kAttrShortDisplayName))
        descriptor.mShortDisplayName = attributes.TextWithIndices(kAttrShortDisplayName);

    descriptor.mParentGroupName = attributes.Text(kAttrParentGroupName);
    descriptor.mGroupName = attributes.Text(kAttrGroupName);
    if (descriptor.mParentGroupName.empty())
        descriptor.mParentGroupName = naming.mParentGroupName;
    if (descriptor.mGroupName.empty())
        descriptor.mGroupName = naming.mGroupName;
    descriptor.mTextDesc = attributes.Text(kAttrTextDesc);
}

void ReadProcessor(ParamDescriptor& descriptor, const ParamAttributes& attributes,
                   const ContentLoader::ParamNamingContext& naming, const std::string& defaultProcessorInstance)
{
    std::string instance = defaultProcessorInstance;
    if (attributes.Has(kAttrProcessorInstance))
        instance = attributes.Text(kAttrProcessorInstance);
    else if (instance.empty())
        NORVANE_THROW("Attribute (" + GetParamAttributeName(kAttrProcessorInstance) + ") required not defined");
    const ProcessorDescriptor& processor = ProcessorDescriptors::GetInstance()->FindDescriptor(instance);
    if (processor.mProcessorId < 0)
        NORVANE_THROW("Processor name not defined " + instance);
    descriptor.mProcessorId = processor.mProcessorId;

    if (attributes.Has(kAttrTransmittedToProcessor) && !attributes.Bool(kAttrTransmittedToProcessor))
        descriptor.mTransmission = ParamTransmission::NotTransmitted;
    if (descriptor.mTransmission != ParamTransmission::NotTransmitted)
    {
        if (attributes.Has(kAttrProcessorParamName))
        {
            const std::string value = attributes.Text(kAttrProcessorParamName);
            if (!naming.mInBlockProcName.empty())
                descriptor.mProcessorParamName = Prefixed(naming.mInBlockProcName, naming.mUnderscore, value);
            else if (!naming.mBlockProcNameNoPrefix && !naming.mInBlockNodeName.empty())
                descriptor.mProcessorParamName = Prefixed(naming.mInBlockNodeName, naming.mUnderscore, value);
            else
                descriptor.mProcessorParamName = value;
        }
        else
        {
            descriptor.mProcessorParamName = descriptor.mName;
        }
        if (attributes.Has(kAttrUpdatePresetChangeFromEngine))
            descriptor.mUpdatePresetChangeFromEngine = attributes.Bool(kAttrUpdatePresetChangeFromEngine);
    }

    const std::string& name = descriptor.mName;
    const bool notTransmitted = descriptor.mTransmission == ParamTransmission::NotTransmitted;
    if (attributes.Has(kAttrPreprocessor))
    {
        if (notTransmitted)
            NORVANE_THROW(name + ": `preprocessor` param MUST have transmittedtoprocessor=\"1\"");
        if (attributes.Bool(kAttrPreprocessor))
            descriptor.mTransmission = ParamTransmission::PreProcessor;
    }
    if (attributes.Has(kAttrSharedByPreAndProcessor))
    {
        if (notTransmitted)
            NORVANE_THROW(name + ": `shared_by_pre_and_processor` param MUST have transmittedtoprocessor=\"1\"");
        if (attributes.Bool(kAttrSharedByPreAndProcessor))
        {
            if (descriptor.mTransmission == ParamTransmission::PreProcessor)
                NORVANE_THROW(name + ": `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive");
            descriptor.mTransmission = ParamTransmission::SharedByPreAndProcessor;
        }
    }
    // These two count by presence: "0" still asks for the transition.
    if (attributes.Has(kAttrSendToPreproDuringTransition))
    {
        if (descriptor.mTransmission != ParamTransmission::PreProcessor &&
            descriptor.mTransmission != ParamTransmission::SharedByPreAndProcessor)
            NORVANE_THROW(name + ": `send_to_prepro_during_transition=\"1\"` requires to have `preprocessor=\"1\"` or "
                                 "`shared_by_pre_and_processor=\"1\"`");
        descriptor.mSendToPreproDuringTransition = true;
    }
    if (attributes.Has(kAttrTriggerTransition))
    {
        if (notTransmitted)
            NORVANE_THROW(name + ": `trigger_transition=\"1\"` requires to be sent to processor or preprocessor");
        descriptor.mTriggerTransition = true;
    }
}

void ReadVariableSize(ParamDescriptor& descriptor, const ParamAttributes& attributes)
{
    if (!attributes.Has(kAttrVariableSize) || !attributes.Bool(kAttrVariableSize))
        return;
    if (descriptor.mTransmission != ParamTransmission::NotTransmitted)
        NORVANE_THROW(descriptor.mName + ": variablesize param MUST have transmittedtoprocessor=\"0\"");
    descriptor.mFlags.Set(ParamFlag::VariableSize);
}

// A number of a "byte"/"bytes" initial value, 0..255.
uint8_t ReadByte(const std::string& text, const std::string& message)
{
    const int value = stlutils::StoI(text);
    if (value < 0 || value > 255)
        NORVANE_THROW(message);
    return static_cast<uint8_t>(value);
}

void ReadDataDefault(ParamDescriptor& descriptor, xml_tools::Node* element, const ParamAttributes& attributes,
                     bool isVst, ContentLoader::ParsingContext& context)
{
    const std::string& name = descriptor.mName;
    const std::string type = attributes.Has(kAttrDataInitType) ? attributes.Text(kAttrDataInitType) : "float";
    if (type == "string")
    {
        if (isVst)
            NORVANE_THROW("Param Data not allowed in vst params " + name);
        const std::string text = attributes.Text(kAttrDataInitVal);
        descriptor.mDefaultValue.SetData(text.data(), text.size());
        ReadVariableSize(descriptor, attributes);
        return;
    }
    if (attributes.Has(kAttrDataSize))
    {
        if (isVst)
            NORVANE_THROW("Param Data not allowed in vst params " + name);
        const int32_t size = TruncateToInt32(attributes.Expression(kAttrDataSize));
        // A negative size would ask for a block of some exabytes; the format leaves it open.
        if (size < 0)
            NORVANE_THROW(name + ": datasize must not be negative (" + std::to_string(size) + ")");
        std::vector<uint8_t> block(static_cast<size_t>(size), 0);
        if (attributes.Has(kAttrDataInitVal))
        {
            const std::string initial = attributes.Text(kAttrDataInitVal);
            if (type == "float")
            {
                if (size % 4 != 0)
                    NORVANE_THROW(name + ": When using datainitval, the datasize should be a multiple of " + "4");
                const float value = attributes.Decimal(kAttrDataInitVal);
                for (size_t offset = 0; offset < block.size(); offset += sizeof(float))
                    std::memcpy(block.data() + offset, &value, sizeof(float));
            }
            else if (type == "byte")
            {
                const uint8_t value = ReadByte(initial, name + ": byte datainitval must be between 0 and 255.");
                std::fill(block.begin(), block.end(), value);
            }
            else if (type == "bytes")
            {
                std::vector<std::string> pieces;
                stlutils::Split(initial, pieces, ",", false);
                pieces.erase(std::remove(pieces.begin(), pieces.end(), std::string()), pieces.end());
                if (pieces.size() != block.size())
                    NORVANE_THROW(name +
                                  ": you need to provide as many values as there are bytes in the data. Expected `" +
                                  std::to_string(size) + "` but found `" + std::to_string(pieces.size()) + "`");
                for (size_t index = 0; index < pieces.size(); ++index)
                    block[index] = ReadByte(pieces[index], name + ": bytes datainitval must be between 0 and 255.");
            }
            else
            {
                NORVANE_THROW(name + ": unknown value `" + type + "` for attribute `" +
                              GetParamAttributeName(kAttrDataInitType) + "`");
            }
        }
        descriptor.mDefaultValue.SetData(block.data(), block.size());
        ReadVariableSize(descriptor, attributes);
        return;
    }
    if (element->first_node("item") || element->first_node("item_list"))
        ContentLoader::ReadItemList(element, context, descriptor);
}

void ReadMidiAssignability(ParamDescriptor& descriptor, const ParamAttributes& attributes, bool isVst,
                           bool allowAssignableInternalParam, bool midiAssignableByDefault)
{
    if (isVst || allowAssignableInternalParam)
    {
        if (attributes.Has(kAttrMidiAssignable))
            descriptor.mFlags.Set(ParamFlag::MidiAssignable, attributes.Bool(kAttrMidiAssignable));
        else if (!midiAssignableByDefault)
            descriptor.mFlags.Clear(ParamFlag::MidiAssignable);
        return;
    }
    if (attributes.Has(kAttrMidiAssignable))
        NORVANE_THROW("An internal parameter cannot be midiassignable : " + descriptor.mName);
    descriptor.mFlags.Clear(ParamFlag::MidiAssignable);
}

void SetMappingFlag(ParamDescriptor& descriptor, uint32_t bit, bool on)
{
    if (on)
        descriptor.mMappingFlags |= bit;
    else
        descriptor.mMappingFlags &= ~bit;
}

// One of the six "is_mapping_..._param" roles (amount, amount of an envelope, base, total, min, max).
void ReadMappingRoleFlag(const ParamAttributes& attributes, ParamAttribute attribute, ParamDescriptor& descriptor,
                         uint32_t bit)
{
    if (!attributes.Has(attribute))
        return;
    const bool on = attributes.Bool(attribute);
    SetMappingFlag(descriptor, bit, on);
    if (on && (descriptor.mMappingFlags & kMappingFlagIsMappingParam) != 0)
        NORVANE_THROW("Param " + descriptor.mName + " can't have " + GetParamAttributeName(kAttrIsMappingParam) +
                      " and " + GetParamAttributeName(attribute) + " at the same time.");
    attributes.Required(kAttrMappableParam);
    descriptor.mMappableParamName = attributes.TextWithIndices(kAttrMappableParam);
    attributes.Required(kAttrMappingIndex);
    descriptor.mMappingIndex = TruncateToInt32(
        ArithmeticExpression::Evaluate(attributes.TextWithIndices(kAttrMappingIndex), attributes.Constants()));
}

void ReadMappingRoles(ParamDescriptor& descriptor, const ParamAttributes& attributes)
{
    if (attributes.Has(kAttrMappable))
    {
        SetMappingFlag(descriptor, kMappingFlagMappable, attributes.Bool(kAttrMappable));
        attributes.Required(kAttrMappingParam);
        descriptor.mMappingParamName = attributes.TextWithIndices(kAttrMappingParam);
        if (attributes.Has(kAttrNbMapping))
        {
            const double count = std::trunc(attributes.Expression(kAttrNbMapping));
            if (!(count >= 0.0 && count < 18446744073709551616.0))
                NORVANE_THROW(descriptor.mName + ": nb_mapping out of range");
            descriptor.mNbMapping = static_cast<uint64_t>(count);
        }
        if (attributes.Has(kAttrMappedSlot))
            descriptor.mMappedSlot = stlutils::StoI(attributes.TextWithIndices(kAttrMappedSlot));
        SetMappingFlag(descriptor, kMappingFlagMapAssignable,
                       attributes.Has(kAttrMapAssignable) ? attributes.Bool(kAttrMapAssignable) : true);
    }
    if (attributes.Has(kAttrIsMappingParam))
    {
        const bool on = attributes.Bool(kAttrIsMappingParam);
        SetMappingFlag(descriptor, kMappingFlagIsMappingParam, on);
        if (on)
        {
            descriptor.mFlags.Set(ParamFlag::SavedInState);
            descriptor.mFlags.Set(ParamFlag::SavedInPreset);
            const int32_t none = -1;
            descriptor.mDefaultValue.SetData(&none, sizeof(none));
        }
        attributes.Required(kAttrMappableParam);
        descriptor.mMappableParamName = attributes.TextWithIndices(kAttrMappableParam);
    }
    ReadMappingRoleFlag(attributes, kAttrIsMappingAmountParam, descriptor, kMappingFlagAmount);
    ReadMappingRoleFlag(attributes, kAttrIsMappingAmountEnvParam, descriptor, kMappingFlagAmountEnv);
    ReadMappingRoleFlag(attributes, kAttrIsMappingBaseValueParam, descriptor, kMappingFlagBaseValue);
    ReadMappingRoleFlag(attributes, kAttrIsMappingTotalValueParam, descriptor, kMappingFlagTotalValue);
    ReadMappingRoleFlag(attributes, kAttrIsMappingMinValueParam, descriptor, kMappingFlagMinValue);
    ReadMappingRoleFlag(attributes, kAttrIsMappingMaxValueParam, descriptor, kMappingFlagMaxValue);
    if (attributes.Has(kAttrIsMacroNameParam))
    {
        const bool on = attributes.Bool(kAttrIsMacroNameParam);
        SetMappingFlag(descriptor, kMappingFlagMacroName, on);
        if (on && (descriptor.mMappingFlags & (kMappingFlagIsMappingParam | kMappingFlagAmount)) != 0)
            NORVANE_THROW("Param " + descriptor.mName + " can't have " + GetParamAttributeName(kAttrIsMacroNameParam) +
                          " and " + GetParamAttributeName(kAttrIsMappingParam) + " or " +
                          GetParamAttributeName(kAttrIsMappingAmountParam) + " at the same time.");
        if (descriptor.mDefaultValue.IsFloat())
            NORVANE_THROW("Parameter with " + GetParamAttributeName(kAttrIsMacroNameParam) +
                          " must be a data parameter. " + "(requires attribute " +
                          GetParamAttributeName(kAttrDataSize) + ")");
    }
}

void ReadValueMapping(ParamDescriptor& descriptor, xml_tools::Node* element, const ParamAttributes& attributes,
                      ContentLoader::ParsingContext& context)
{
    ContentLoader::MappingAttributes mapping;
    mapping.mElementName = std::string(NameOf(element));
    mapping.mMapping = attributes.Text(kAttrMapping);
    mapping.mMappingMin = attributes.Text(kAttrMappingMin);
    mapping.mMappingMax = attributes.Text(kAttrMappingMax);
    mapping.mMappingPrecision = attributes.Text(kAttrMappingPrecision);
    mapping.mMappingPrecisionFinetune = attributes.Text(kAttrMappingPrecisionFinetune);
    mapping.mMappingFlipped = attributes.Text(kAttrMappingFlipped);
    mapping.mMappingTable = attributes.Text(kAttrMappingTable);
    ContentLoader::ReadParamMappings(element, mapping, descriptor, context);
}

void ReadDefaultValue(ParamDescriptor& descriptor, const ParamAttributes& attributes)
{
    const bool normalised = attributes.Has(kAttrDefaultValNorm);
    const bool evaluated = attributes.Has(kAttrDefaultValNormEval);
    const bool mapped = attributes.Has(kAttrDefaultValMapped);
    if (normalised && evaluated)
        NORVANE_THROW("Param " + descriptor.mName + ": can't have both defaultvalnorm and defaultvalnormeval.");
    if (mapped && (normalised || evaluated))
        NORVANE_THROW("Param " + descriptor.mName + ": can't have both defaultvalnorm and defaultvalmapped.");

    float value = 0.0f;
    if (normalised)
        value = attributes.Decimal(kAttrDefaultValNorm);
    else if (evaluated)
        value = static_cast<float>(attributes.Expression(kAttrDefaultValNormEval));
    else if (mapped)
        value = descriptor.mMapping.MapInverse(attributes.Decimal(kAttrDefaultValMapped));
    else
        return;
    descriptor.mDefaultValue.SetFloat(value);
    descriptor.mResetValue = value;
}

void ReadHostFlags(ParamDescriptor& descriptor, const ParamAttributes& attributes, bool isVst, int32_t hostType)
{
    const std::string& name = descriptor.mName;
    int count = 0;
    for (ParamAttribute flag : {kAttrVstNoFlag, kAttrBypass, kAttrMidiCC, kAttrIsMeterValue, kAttrIsProgramChange})
        count += attributes.Has(flag) ? 1 : 0;
    // Only an "automatable" of 1 counts, so automatable="0" may stand beside another flag.
    if (attributes.Has(kAttrAutomatable) && attributes.LeadingInteger(kAttrAutomatable) == 1)
        ++count;
    if (count > 1)
        NORVANE_THROW("Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive.");
    if (!isVst)
    {
        if (count > 0)
            NORVANE_THROW("Internal parameter " + name + " can't have vst flags.");
        // Only an "automatable" other than 1 can be left; it is applied as for a VST parameter.
        descriptor.mHostFlags = kHostFlagNone;
    }

    if (attributes.Has(kAttrVstNoFlag))
    {
        if (attributes.Text(kAttrVstNoFlag) != "1")
            NORVANE_THROW("Useless parameters vstnoflag");
        descriptor.mHostFlags = kHostFlagNone;
    }
    if (attributes.Has(kAttrBypass))
    {
        if (attributes.Text(kAttrBypass) != "1")
            NORVANE_THROW("Useless parameters bypass");
        descriptor.mHostFlags = kHostFlagBypass | kHostFlagCanAutomate;
    }
    if (attributes.Has(kAttrAutomatable))
    {
        if (TruncateToInt32(attributes.Expression(kAttrAutomatable)) == 0)
        {
            // Studio One hides read-only parameters, so there only automation is taken away.
            if (hostType == ContentLoader::kHostTypeStudioOne)
                descriptor.mHostFlags &= ~kHostFlagCanAutomate;
            else
                descriptor.mHostFlags = kHostFlagReadOnly;
        }
        else
        {
            CLog::Log(kCategory, CLog::Notice, "Useless parameters CanAutomate for param ", name);
        }
    }
    if (attributes.Has(kAttrMidiCC))
    {
        if (attributes.Text(kAttrMidiCC) == "0")
            NORVANE_THROW("Useless parameters IsMidiCCHelper");
        descriptor.mHostFlags = kHostFlagMidiCCHelper;
    }
    if (attributes.Has(kAttrIsMeterValue))
    {
        if (attributes.Text(kAttrIsMeterValue) == "0")
            NORVANE_THROW("Useless parameters metervalue");
        descriptor.mHostFlags = kHostFlagMeterValue;
        descriptor.mFlags.Set(ParamFlag::NotSetModified);
        descriptor.mFlags.Clear(ParamFlag::SavedInState);
        descriptor.mFlags.Clear(ParamFlag::SavedInPreset);
    }
    if (attributes.Has(kAttrIsProgramChange) && attributes.Bool(kAttrIsProgramChange))
        descriptor.mHostFlags = kHostFlagProgramChange;
}

void ReadStorageFlags(ParamDescriptor& descriptor, const ParamAttributes& attributes)
{
    ParamFlags& flags = descriptor.mFlags;
    if (attributes.Has(kAttrSavedInPrefFile))
    {
        if (attributes.ConstantBool(kAttrSavedInPrefFile))
        {
            flags.Set(ParamFlag::SavedInPrefFile);
            flags.Set(ParamFlag::NotSetModified);
            flags.Clear(ParamFlag::SavedInState);
            flags.Clear(ParamFlag::SavedInPreset);
        }
        else
        {
            flags.Clear(ParamFlag::SavedInPrefFile);
        }
    }
    if (attributes.Has(kAttrNotSetModified))
    {
        if (attributes.ConstantBool(kAttrNotSetModified))
        {
            flags.Set(ParamFlag::NotSetModified);
            flags.Clear(ParamFlag::SavedInState);
            flags.Clear(ParamFlag::SavedInPreset);
        }
        else
        {
            flags.Clear(ParamFlag::NotSetModified);
        }
    }
    const std::pair<ParamAttribute, ParamFlag> constantFlags[] = {
        {kAttrSavedInState, ParamFlag::SavedInState},
        {kAttrSavedInPreset, ParamFlag::SavedInPreset},
        {kAttrSavedInPresetIfUserChangeMacro, ParamFlag::SavedInPresetIfUserChangeMacro},
        {kAttrHistoryIgnoreFromUI, ParamFlag::HistoryIgnoreFromUI},
        {kAttrHistoryIgnoreFromProcessor, ParamFlag::HistoryIgnoreFromProcessor},
    };
    for (const auto& [attribute, flag] : constantFlags)
        if (attributes.Has(attribute))
            flags.Set(flag, attributes.ConstantBool(attribute));

    if (attributes.Has(kAttrIgnoreOnLoad))
        flags.Set(ParamFlag::IgnoreOnLoad, attributes.Bool(kAttrIgnoreOnLoad));
    if (attributes.Has(kAttrResetOnLoad))
        flags.Set(ParamFlag::ResetOnLoad, attributes.Bool(kAttrResetOnLoad));
    if (attributes.Has(kAttrEngineListener))
        descriptor.mEngineListener = attributes.Bool(kAttrEngineListener);
    if (attributes.Has(kAttrCanLoseMessageFromProcessor))
        descriptor.mCanLoseMessageFromProcessor = attributes.Bool(kAttrCanLoseMessageFromProcessor);

    const std::string& name = descriptor.mName;
    const std::string ignoreConflict = name + ": Can't have " + GetParamAttributeName(kAttrOptimizeLoad) + " and " +
                                       GetParamAttributeName(kAttrIgnoreOnLoad) + " on a parameter.";
    if (attributes.Has(kAttrOptimizeSaveLoad))
    {
        if (attributes.Has(kAttrOptimizeSave))
            NORVANE_THROW(name + ": Can't have optimizesave if optimizesaveload is present.");
        if (attributes.Has(kAttrOptimizeLoad))
            NORVANE_THROW(name + ": Can't have optimizeload if optimizesaveload is present.");
        if (flags.Has(ParamFlag::IgnoreOnLoad))
            NORVANE_THROW(ignoreConflict);
        const bool on = attributes.Bool(kAttrOptimizeSaveLoad);
        flags.Set(ParamFlag::OptimizeSave, on);
        flags.Set(ParamFlag::OptimizeLoad, on);
    }
    else
    {
        if (attributes.Has(kAttrOptimizeSave))
            flags.Set(ParamFlag::OptimizeSave, attributes.Bool(kAttrOptimizeSave));
        if (attributes.Has(kAttrOptimizeLoad))
        {
            if (flags.Has(ParamFlag::IgnoreOnLoad))
                NORVANE_THROW(ignoreConflict);
            flags.Set(ParamFlag::OptimizeLoad, attributes.Bool(kAttrOptimizeLoad));
        }
    }

    if (attributes.Has(kAttrStream))
    {
        descriptor.mStreamIndex = attributes.Integer(kAttrStream);
        descriptor.mIsStream = true;
    }
    if (attributes.Has(kAttrHideOnMono))
        flags.Set(ParamFlag::HideOnMono, attributes.Bool(kAttrHideOnMono));
}

void ReadAudioSample(ParamDescriptor& descriptor, const ParamAttributes& attributes)
{
    const std::string& name = descriptor.mName;
    if (attributes.Has(kAttrIsAudioSampleObject) && attributes.Bool(kAttrIsAudioSampleObject))
    {
        using AudioSample = JuceNorvaneLib::ISamplesManager::AudioSample;
        const AudioSample sample = attributes.Has(kAttrDefaultSamplePath)
                                       ? AudioSample(attributes.Text(kAttrDefaultSamplePath), 0)
                                       : AudioSample();
        descriptor.mFlags.Set(ParamFlag::AudioSampleObject);
        descriptor.mFlags.Set(ParamFlag::VariableSize);
        if (descriptor.mTransmission != ParamTransmission::NotTransmitted)
            NORVANE_THROW(name +
                          ": audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"");
        const std::string archive = AudioSample::ToString(sample);
        descriptor.mDefaultValue.SetData(archive.data(), archive.size());
        return;
    }
    if (attributes.Has(kAttrIsAudioSamplePath) && attributes.Bool(kAttrIsAudioSamplePath))
    {
        if (attributes.Has(kAttrDefaultSamplePath))
            NORVANE_THROW(name +
                          ": default_sample_path must be on the audio_sample_object, not on the audio_sample_path.");
        descriptor.mFlags.Set(ParamFlag::AudioSamplePath);
        // Room for one path of the platform's classic maximum length.
        descriptor.mDefaultValue.SetData(nullptr, 260);
    }
}

} // namespace

ParamDescriptor ContentLoader::ReadParam(xml_tools::Node* node, ParsingContext& context, bool isVst,
                                         const ParamNamingContext& naming, const std::string& defaultProcessorInstance,
                                         bool allowAssignableInternalParam, bool midiAssignableByDefault)
{
    ParamDescriptor descriptor;
    ParamAttributes attributes(node, context.mNumericConstants);

    ReadNames(descriptor, attributes, naming);
    ReadProcessor(descriptor, attributes, naming, defaultProcessorInstance);
    ReadDataDefault(descriptor, node, attributes, isVst, context);
    if (attributes.Has(kAttrSingleId))
        descriptor.mSingleId = stlutils::StoI(attributes.TextWithIndices(kAttrSingleId, -1));
    ReadMidiAssignability(descriptor, attributes, isVst, allowAssignableInternalParam, midiAssignableByDefault);
    descriptor.mMidiPrefixName = attributes.Text(kAttrMidiPrefixName);
    ReadMappingRoles(descriptor, attributes);
    ReadValueMapping(descriptor, node, attributes, context);
    ReadDefaultValue(descriptor, attributes);
    if (attributes.Has(kAttrResetable))
        descriptor.mResetable = attributes.Bool(kAttrResetable);
    if (attributes.Has(kAttrResetValNorm))
        descriptor.mResetValue = attributes.Decimal(kAttrResetValNorm);
    ReadHostFlags(descriptor, attributes, isVst, context.mLoader ? context.mLoader->DetectHostType() : 0);

    descriptor.mUnit = attributes.Text(kAttrUnit);
    if (descriptor.mUnit == "noUnit")
        descriptor.mUnit.clear();
    ReadStorageFlags(descriptor, attributes);
    ReadAudioSample(descriptor, attributes);

    if (attributes.Has(kAttrRpnScaleFactor))
        if (const float factor = attributes.Decimal(kAttrRpnScaleFactor); factor != 0.0f)
            descriptor.mRpnScaleFactor = factor;
    if (attributes.Has(kAttrRealtimeMidi))
        descriptor.mFlags.Set(ParamFlag::RealtimeMidi, attributes.ConstantBool(kAttrRealtimeMidi));
    if (attributes.Has(kAttrParamTransferTarget))
        descriptor.mFlags.Set(ParamFlag::ParamTransferTarget, attributes.ConstantBool(kAttrParamTransferTarget));
    return descriptor;
}

uint64_t ContentLoader::CountParams(xml_tools::Node* node, ParsingContext& context)
{
    uint64_t count = 0;
    for (xml_tools::Node* child = node->first_node(); child; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        const std::string_view kind = NameOf(child);
        if (kind == "xmlfile_parameters")
        {
            std::filesystem::path includedPath;
            XMLDocument& included = LoadIncludedFile(child, context, includedPath);
            const std::filesystem::path outerFile = context.mCurrentFile;
            context.mCurrentFile = includedPath;
            try
            {
                ParseConstants(included.GetRoot(), context);
                count += CountParams(included.GetRoot(), context);
            }
            catch (...)
            {
                context.mCurrentFile = outerFile;
                throw;
            }
            context.mCurrentFile = outerFile;
        }
        else if (kind == "block")
        {
            int32_t copies = 1;
            if (const xml_tools::Attribute* nbblock = child->first_attribute("nbblock"))
                copies = TruncateToInt32(ArithmeticExpression::Evaluate(
                    std::string_view(nbblock->value(), nbblock->value_size()), context.mNumericConstants));
            if (copies < 0)
            {
                const xml_tools::Attribute* name = child->first_attribute("name");
                NORVANE_THROW("Bad nbblock in block " + (name ? std::string(name->value(), name->value_size()) : "") +
                              ": " + std::to_string(copies));
            }
            count += static_cast<uint64_t>(copies) * CountParams(child, context);
        }
        else if (kind == "param")
        {
            ++count;
        }
        else if (kind == "if")
        {
            ReadConditional(child, context,
                            [&](xml_tools::Node* ifElement) { count += CountParams(ifElement, context); });
        }
    }
    return count;
}

void ContentLoader::ReadParamList(xml_tools::Node* section, ParsingContext& context, ParametersParsingHelper& helper,
                                  const std::string& hostName)
{
    ReadAndInsertParamsTags(section, context, helper, hostName, ParamNamingContext());
}

std::unique_ptr<ContentLoader::ParametersParsingHelper> ContentLoader::CreateParametersParsingHelper(
    InstrumentParamDesc& descriptors, bool isVst, bool primaryLoad, bool allowAssignableInternalParam,
    bool midiAssignableByDefault)
{
    return std::make_unique<ParametersParsingHelper>(descriptors, isVst, primaryLoad, allowAssignableInternalParam,
                                                     midiAssignableByDefault);
}

void ContentLoader::ReadParameters()
{
    // Both sections are checked before anything is read.
    xml_tools::Node* vst = FindSection(mRootNode, "vst");
    xml_tools::Node* internal = FindSection(mRootNode, "internal");

    InstrumentParamDesc& descriptors = InstrumentParamDescArray::GetInstance()->Find(mInstrumentId);
    std::unique_ptr<ParametersParsingHelper> helper = CreateParametersParsingHelper(
        descriptors, true, mPrimaryLoad, mAllowAssignableInternalParam, mMidiAssignableByDefault);
    helper->mMainProcessorInstance = mMainProcessorInstance;

    const uint64_t vstCount =
        CountParams(vst, mContext) + (mPrimaryLoad ? kReservedVstCountWithHelpers : kReservedVstCount);
    const uint64_t internalCount = CountParams(internal, mContext) + kReservedInternalCount;
    descriptors.Reserve(vstCount, internalCount);

    ReadParamList(vst, mContext, *helper, mHostName);

    if (mPrimaryLoad && CLog::GetInstance()->IsEnabled("parameters", CLog::Info))
    {
        std::string listing;
        for (size_t index = 0; index < descriptors.mVstParamDescriptors.size(); ++index)
        {
            const ParamDescriptor& descriptor = descriptors.mVstParamDescriptors[index];
            if ((descriptor.mHostFlags & kHostFlagCanAutomate) == 0)
                break;
            listing += std::to_string(index) + ": " + descriptor.mName + "\n";
        }
        CLog::Log("parameters", CLog::Info, "VST Parameters:\n", listing);
    }

    for (const MidiControllerParam& param : kMidiControllerParams)
        descriptors.RegisterMidiChannelParam(param.mName, param.mController);

    CLog::Log(kCategory, CLog::Info, "[XML] Init Vst Reserved parameters.");
    AddVstReservedParameters(*helper, mPrimaryLoad);
    CLog::Log(kCategory, CLog::Info, "[XML] Init Vst Reserved parameters done.");

    helper->mPreviousAutomatable = true;
    helper->mIsVst = false;
    ReadParamList(internal, mContext, *helper, mHostName);
    AddInternalReservedParameters(*helper);
}

} // namespace Norvane::WrapperLib
