#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/math/mapping/PotardMappingFactory.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/StlUtils.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Norvane::WrapperLib {

namespace {

constexpr const char* kCategory = "description";

bool IsElement(const xml_tools::Node* node)
{
    return node->type() == rapidxml::node_element;
}

std::string_view NameOf(const xml_tools::Node* node)
{
    return std::string_view(node->name(), node->name_size());
}

// The first attribute named exactly `name`, or null.
const xml_tools::Attribute* FindAttribute(const xml_tools::Node* node, std::string_view name)
{
    return node->first_attribute(name.data(), name.size());
}

// The file-name part of a path written with either separator.
std::string FileNamePart(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

} // namespace

ContentLoader::ContentLoader(int32_t instrumentId, bool primaryLoad, std::vector<std::string> midiControllerNames)
    : mInstrumentId(instrumentId),
      mPrimaryLoad(primaryLoad),
      mMidiControllerNames(std::move(midiControllerNames)),
      mContext(InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId), this)
{
}

int ContentLoader::Load(const std::string& path, const std::string& hostName)
{
    return MultiThreadLoader::Load(path, const_cast<std::string*>(&hostName));
}

int ContentLoader::ReadContent(void* hostName)
{
    const std::string path = mFileName;
    mHostName = hostName ? *static_cast<const std::string*>(hostName) : std::string();
    mContext.mCurrentFile = std::filesystem::path(path);

    CTiming timing("Read Parameter XML " + FileNamePart(path), CLog::Info, "timing");
    InstrumentParamDescArray::GetInstance()->CreateInstrument(mInstrumentId);

    if (path.empty())
    {
        CLog::Log(kCategory, CLog::Notice, "[XML] File not initialized, unlock and exit.");
        return Failed;
    }
    CLog::Log(kCategory, CLog::Notice, "Parsing processor contents file ", path);

    try
    {
        ReadDocument(path);
    }
    catch (const std::exception& error)
    {
        CLog::Log(kCategory, CLog::Error, "[XML] Error on parse file ", path, " : ", error.what());
        mRootNode = nullptr;
        mContext.mIncludedFiles.clear();
        return Failed;
    }
    catch (...)
    {
        CLog::Log(kCategory, CLog::Error, "[XML] Error on parse file ", path);
        mRootNode = nullptr;
        mContext.mIncludedFiles.clear();
        return Failed;
    }

    CLog::Log(kCategory, CLog::Info, "[XML] Check Internal Params Mandatory.");
    if (!CheckNorvaneMandatoryParameterDescriptors(*this))
    {
        CLog::Log(kCategory, CLog::Notice, "[XML] CheckNorvaneMandatoryParameterDescriptors failed, exit.", path);
        mContext.mIncludedFiles.clear();
        return Failed;
    }

    mContext.mIncludedFiles.clear();
    return Loaded;
}

void ContentLoader::ReadDocument(const std::string& path)
{
    // The document and its text live until the passes are done; the root points into them.
    xml_tools::Document document;
    std::string text;
    mRootNode = xml_tools::LoadRootNode(path, document, text);
    if (!mRootNode)
        NORVANE_THROW("Node (rootnode) required not defined ");

    ReadRootAttributes();
    ReadProcessors();

    mContext.mNumericConstants.clear();
    mContext.mIncludeChain.clear();
    if (!ParseConstants(mRootNode, mContext))
        NORVANE_THROW("[Param XML] Couldn't parse constants node.");
    OnConstantsRead(mContext.mNumericConstants);

    mContext.mDescriptors = &InstrumentParamDescArray::GetInstance()->Find(mInstrumentId);
    ReadItemListDefinitions(mRootNode, mContext, true);
    ReadMappingTables(mRootNode, mContext);

    OnBeforeParameters(mContext);
    ReadParameters();

    mRootNode = nullptr;
}

void ContentLoader::ReadRootAttributes()
{
    int major = 0;
    int minor = 0;
    int bugfix = 0;
    xml_tools::ReadVersion(mRootNode, major, minor, bugfix);
    if (major > 127)
        NORVANE_THROW("Version major should be inferior to 127");
    if (minor > 127)
        NORVANE_THROW("Version minor should be inferior to 127");
    if (bugfix > 127)
        NORVANE_THROW("Version bugfix should be inferior to 127");
    InstrumentParamDesc& descriptors = InstrumentParamDescArray::GetInstance()->Find(mInstrumentId);
    descriptors.mContentVersionMajor = static_cast<uint8_t>(major);
    descriptors.mContentVersionMinor = static_cast<uint8_t>(minor);
    descriptors.mContentVersionBugfix = static_cast<uint8_t>(bugfix);
    const xml_tools::Attribute* generated = FindAttribute(mRootNode, "instrument_version_generated");
    descriptors.mInstrumentVersionGenerated =
        generated ? std::string(generated->value(), generated->value_size()) : std::string();

    const std::string rootName(NameOf(mRootNode));
    if (const auto* attribute = FindAttribute(mRootNode, "orrery_params"))
        mOrreryParams = xml_tools::GetBoolAttribute(attribute, rootName);
    if (const auto* attribute = FindAttribute(mRootNode, "allow-assignable-internal-param"))
        mAllowAssignableInternalParam = xml_tools::GetBoolAttribute(attribute, rootName);
    if (const auto* attribute = FindAttribute(mRootNode, "midi-assignable-by-default"))
        mMidiAssignableByDefault = xml_tools::GetBoolAttribute(attribute, rootName);
}

void ContentLoader::ReadProcessors()
{
    xml_tools::Node* first = mRootNode->first_node("processor");
    // rapidxml's last_node reads the last-child link, which is only set once the element has a
    // child: ask only when there is a processor node.
    xml_tools::Node* last = first ? mRootNode->last_node("processor") : nullptr;
    const bool sole = first != nullptr && first == last;

    if (mPrimaryLoad)
        for (xml_tools::Node* node = first; node; node = node->next_sibling("processor"))
            ReadProcessorNode(node, sole);

    if (sole)
        mMainProcessorInstance = xml_tools::GetRequiredAttribute(first, "instance");
    else
        mMainProcessorInstance = ProcessorDescriptors::GetInstance()->GetMainDescriptor().mProcessorInstanceName;
}

void ContentLoader::ReadProcessorNode(xml_tools::Node* element, bool sole)
{
    const std::string instance = xml_tools::GetRequiredAttribute(element, "instance");
    const std::string libName = xml_tools::GetRequiredAttribute(element, "libname");
    xml_tools::GetRequiredAttribute(element, "libpath"); // must be present; its value is not used
    const std::string libPath64 = xml_tools::GetRequiredAttribute(element, "libpath64");
    const std::string libraryPath = libPath64 + "\\" + libName + ".dll";

    bool isMain = sole;
    if (const auto* attribute = FindAttribute(element, "is_main"))
        isMain = xml_tools::GetBoolAttribute(attribute, std::string(NameOf(element)));

    ProcessorDescriptors* registry = ProcessorDescriptors::GetInstance();
    if (registry->HasInstance(instance))
        NORVANE_THROW("Duplicate processor name " + instance);
    if (!registry->AddDescriptor(libraryPath, instance, isMain))
        CLog::Log(kCategory, CLog::Error, "processor descriptor could not be added", "\n[LOG] ## ", "instance_name",
                  " = ", instance);
    CLog::Log(kCategory, CLog::Info, "Processor : id=", instance, ", name=", libraryPath);
}

bool ContentLoader::ParseConstants(xml_tools::Node* element, ParsingContext& context)
{
    xml_tools::Node* constants = element->first_node("constants");
    if (!constants)
        return true;

    for (xml_tools::Node* child = constants->first_node(); child; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        const std::string_view kind = NameOf(child);

        if (kind == "xmlfile")
        {
            std::filesystem::path includedPath;
            XMLDocument& included = LoadIncludedFile(child, context, includedPath);
            const auto& chain = context.mIncludeChain;
            if (std::find(chain.begin(), chain.end(), includedPath) != chain.end())
                NORVANE_THROW("xml file '" + includedPath.string() + "' includes itself.");

            const std::filesystem::path outerFile = context.mCurrentFile;
            context.mCurrentFile = includedPath;
            context.mIncludeChain.push_back(includedPath);
            // An unknown element kind only ends the included file's constants (it was logged).
            try
            {
                ParseConstants(included.GetRoot(), context);
            }
            catch (...)
            {
                context.mIncludeChain.pop_back();
                context.mCurrentFile = outerFile;
                throw;
            }
            context.mIncludeChain.pop_back();
            context.mCurrentFile = outerFile;
            continue;
        }

        const std::string name = xml_tools::GetRequiredAttribute(child, "name");
        if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
            NORVANE_THROW("Constants can't begin with a '-' or a number: " + name);

        const xml_tools::Attribute* ignoreIfExists = FindAttribute(child, "ignore-if-exists");
        const bool skipExisting =
            ignoreIfExists && std::string_view(ignoreIfExists->value(), ignoreIfExists->value_size()) == "1";

        if (kind == "double")
        {
            if (skipExisting && context.mNumericConstants.count(name))
                continue;
            const std::string expression = xml_tools::GetRequiredAttribute(child, "value");
            const double value = ArithmeticExpression::Evaluate(expression, context.mNumericConstants);
            if (ArithmeticExpression::ReadConstantName(name).second != name.size())
                NORVANE_THROW("Invalid arithmetic constant name \"" + name +
                              "\": contains reserved characters ( ()*/\\%+-<>=!&|)");
            if (!context.mNumericConstants.emplace(name, value).second)
                NORVANE_THROW("Arithmetic constant \"" + name + "\" already exists !");
        }
        else if (kind == "string")
        {
            if (skipExisting && context.mStringConstants.count(name))
                continue;
            const std::string value =
                stlutils::ReplaceConstantNames(xml_tools::GetRequiredAttribute(child, "value"), context.mStringConstants);
            for (const auto& [other, otherValue] : context.mStringConstants)
                if (name.find(other) != std::string::npos || other.find(name) != std::string::npos)
                    NORVANE_THROW("Conflict in constant names (one is a substring of the other): " + name + " vs " +
                                  other + " ");
            context.mStringConstants.emplace(name, value);
        }
        else
        {
            NORVANE_LOG_LOC("gui", CLog::Error, "[XML] Constants Node not supported in param xml: ", kind,
                            " title = ", name);
            return false;
        }
    }
    return true;
}

XMLDocument& ContentLoader::LoadIncludedFile(xml_tools::Node* element, ParsingContext& context,
                                             std::filesystem::path& canonicalPath)
{
    std::string fileName = xml_tools::GetRequiredAttribute(element, "filename");
    // Content files are written with either separator; this platform knows only "/".
    std::replace(fileName.begin(), fileName.end(), '\\', '/');

    const std::filesystem::path joined = context.mCurrentFile.parent_path() / fileName;
    std::error_code error;
    if (!std::filesystem::exists(joined, error))
        NORVANE_THROW("xml file '" + joined.string() + "' not found.");
    canonicalPath = std::filesystem::canonical(joined);

    std::unique_ptr<XMLDocument>& cached = context.mIncludedFiles[canonicalPath];
    if (!cached && !XMLDocument::LoadFile(canonicalPath, cached))
    {
        context.mIncludedFiles.erase(canonicalPath);
        NORVANE_THROW("Failed to parse xml file '" + canonicalPath.string() + "'");
    }
    if (!cached->GetRoot())
        NORVANE_THROW("xml file '" + canonicalPath.string() + "' has no root node.");
    return *cached;
}

void ContentLoader::ReadConditional(xml_tools::Node* element, ParsingContext& context, const ChildrenReader& reader)
{
    const xml_tools::Attribute* constant = FindAttribute(element, "constant");
    if (!constant)
        NORVANE_THROW("if: Attribute (constant) required not defined");
    const std::string expression = stlutils::ReplaceConstantNames(
        std::string(constant->value(), constant->value_size()), context.mStringConstants);
    const double condition = std::trunc(ArithmeticExpression::Evaluate(expression, context.mNumericConstants));
    if (condition == 1.0)
        reader(element);
    else if (condition != 0.0)
        NORVANE_THROW("<if>: constant must evaluate to 0 or 1.");
}

MappingTools::PotardMappingHolder ContentLoader::CreateMapping(const std::string& name, ParsingContext& /*context*/)
{
    MappingTools::PotardMappingHolder mapping;
    MappingTools::CreatePotardMapping(mapping, name);
    return mapping;
}

void ContentLoader::OnBeforeParameters(ParsingContext& /*context*/)
{
}

void ContentLoader::OnConstantsRead(ArithmeticExpression::HashConstants& /*numericConstants*/)
{
}

} // namespace Norvane::WrapperLib
