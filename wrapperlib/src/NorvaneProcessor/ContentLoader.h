// ContentLoader: reads an instrument's content XML (its parameter file) into the process-wide
// descriptor singletons: the instrument's `InstrumentParamDesc` in `InstrumentParamDescArray`
// (keyed by instrument id) and the engine processors in `ProcessorDescriptors`.
//
//     ContentLoader loader(instrumentId, true, midiControllerNames);
//     if (loader.Load(path, hostName) != MultiThreadLoader::Loaded)
//         ...                                    // the causes are in the log ("description")
//
// A file is read at most once per process: `MultiThreadLoader::Load` keeps the result per path,
// and a later loader of the same path gets that result without reading (the singletons already
// hold the content). `ReadContent` never lets an exception out: every fault of the passes is
// thrown as `CException` (or a standard exception), logged as "[XML] Error on parse file " + path
// + " : " + text and answered with 2. Nothing added before a fault is rolled back.
//
// The document: root "rootnode" with "version" (each part at most 127),
// "instrument_version_generated", "orrery_params", "allow-assignable-internal-param" and
// "midi-assignable-by-default"; children "processor", "constants" (the first only), "item_list",
// "mapping-table" and the parameter sections "vst" and "internal" ("param", "block", "if" and
// "xmlfile_parameters" elements). After the sections the loader adds the reserved parameters every
// instrument has (ContentLoaderReservedParameters.cpp), and the read fails when a mandatory
// parameter series is incomplete (CheckNorvaneMandatoryParameterDescriptors). The readers of each
// kind are member functions taking the `ParsingContext` of the read, so that other readers (the
// parameter-information action) can reuse them on a context of their own.
//
// Threading: one read runs on the thread that calls `Load`, under the path's lock; the loader
// takes no lock of its own and writes the descriptor singletons unlocked. Not for the audio thread.
#pragma once

#include "basictools/math/ArithmeticExpression.h"
#include "basictools/math/mapping/MappedRange.h"
#include "basictools/resources/Resources.h"
#include "basictools/xml/XMLDocument.h"
#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"

#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Norvane::WrapperLib {

class InstrumentParamDesc;
struct ItemList;

class ContentLoader : public MultiThreadLoader
{
public:
    // The state of one parameters pass (ParametersParsingHelper.h).
    class ParametersParsingHelper;

    // The names a block copy hands down to the parameters and blocks inside it; the walk of a
    // section starts from the default values.
    struct ParamNamingContext
    {
        std::string mInBlockNodeName;     // full name of the enclosing block copy
        std::string mInBlockDisplayName;  // its full display name
        std::string mInBlockProcName;     // its processor-name prefix
        bool mUnderscore = true;          // "_" between prefix and name, " " between display names
        bool mBlockProcNameNoPrefix = false;
        std::string mParentGroupName;
        std::string mGroupName;
    };

    // Index of "Studio One" among the host types (the items of "PluginHostType").
    static constexpr int32_t kHostTypeStudioOne = 38;

    // The state shared by the content readers during one read.
    struct ParsingContext
    {
        ParsingContext(InstrumentParamDesc* descriptors, ContentLoader* loader)
            : mDescriptors(descriptors), mLoader(loader)
        {
        }

        // Item-list definitions and cached precomputed ranges; the lists belong to the descriptor set.
        std::unordered_map<std::string, const ItemList*> mItemLists;
        // The numeric constants every arithmetic expression of the file reads its names from.
        ArithmeticExpression::HashConstants mNumericConstants;
        // String constants, expanded in ascending (byte-wise) name order.
        std::map<std::string, std::string> mStringConstants;
        // Included documents by canonical path; rapidxml parses in place, so they stay here until
        // the read ends.
        std::map<std::filesystem::path, std::unique_ptr<XMLDocument>> mIncludedFiles;
        // The file being read; relative includes resolve against its folder.
        std::filesystem::path mCurrentFile;
        // The files whose constants are being read, outermost first (an include cycle is refused).
        std::vector<std::filesystem::path> mIncludeChain;
        InstrumentParamDesc* mDescriptors = nullptr; // not owned
        ContentLoader* mLoader = nullptr;            // not owned
    };

    // Reads the `<if>` element's children as if they stood in the enclosing element.
    using ChildrenReader = std::function<void(xml_tools::Node* ifElement)>;

    // The seven mapping attributes of one element (the first attribute of each name; an absent
    // one is empty) and the element's name for messages.
    struct MappingAttributes
    {
        static MappingAttributes FromElement(const xml_tools::Node* element);

        std::string mElementName;
        std::string mMapping;                 // "mapping": curve description
        std::string mMappingMin;              // "mapping-min": expression
        std::string mMappingMax;              // "mapping-max": expression
        std::string mMappingPrecision;        // "mapping-precision"
        std::string mMappingPrecisionFinetune; // "mapping-precision-finetune"
        std::string mMappingFlipped;          // "mapping-flipped": bool
        std::string mMappingTable;            // "mapping-table": name of a mapping table
    };

    ContentLoader(int32_t instrumentId, bool primaryLoad, std::vector<std::string> midiControllerNames);
    ~ContentLoader() override = default;

    ContentLoader(const ContentLoader&) = delete;
    ContentLoader& operator=(const ContentLoader&) = delete;

    // MultiThreadLoader::Load with the host application's name as the read's argument.
    int Load(const std::string& path, const std::string& hostName);

    // The read (`MultiThreadLoader`'s virtual): `hostName` points to the host application's name
    // (a std::string; null reads as empty). 1 when the file was read and checked, 2 otherwise.
    int ReadContent(void* hostName) override;

    // A mapping named `name` (a curve description such as "Exp(3)") over 0..1, precisions -1.
    virtual MappingTools::MappedRange CreateMapping(const std::string& name, ParsingContext& context);
    // Called just before the parameter sections are read.
    virtual void OnBeforeParameters(ParsingContext& context);
    // Called right after the constants node, so that a derived loader can add numeric constants.
    virtual void OnConstantsRead(ArithmeticExpression::HashConstants& numericConstants);
    // Makes the state of the parameters pass; a derived loader may hand out its own helper.
    virtual std::unique_ptr<ParametersParsingHelper> CreateParametersParsingHelper(
        InstrumentParamDesc& descriptors, bool isVst, bool primaryLoad, bool allowAssignableInternalParam,
        bool midiAssignableByDefault);

    // The host application as an index into the host-type names ("PluginHostType"); the plug-in
    // object sets the detector, without one the host is 0 ("Unknown Host"). Read by the
    // "automatable" attribute, which behaves differently under Studio One.
    void SetHostTypeDetector(std::function<int32_t()> detector) { mHostTypeDetector = std::move(detector); }
    int32_t DetectHostType() const { return mHostTypeDetector ? mHostTypeDetector() : 0; }

    // ----- Parameter sections (ContentLoaderParameters.cpp, ContentLoaderBlocks.cpp) -----

    // Reads the "vst" and "internal" sections of the root into the instrument's descriptor set and
    // adds the reserved parameters. Called by ReadContent as its last reading step.
    virtual void ReadParameters();
    // The number of parameters `node` will produce (blocks times their copies, included files,
    // true <if> bodies); used only to reserve capacity.
    static uint64_t CountParams(xml_tools::Node* node, ParsingContext& context);
    // Walks a section with the top naming context.
    static void ReadParamList(xml_tools::Node* section, ParsingContext& context, ParametersParsingHelper& helper,
                              const std::string& hostName);
    // Walks the children of a section, block copy, true <if> or included parameters file in
    // document order and adds the parameters they declare through the helper.
    static void ReadAndInsertParamsTags(xml_tools::Node* node, ParsingContext& context,
                                        ParametersParsingHelper& helper, const std::string& hostName,
                                        const ParamNamingContext& naming);
    // One "param" element as a descriptor (every fault throws). `defaultProcessorInstance` is
    // the processor of a parameter without "processor_instance".
    static ParamDescriptor ReadParam(xml_tools::Node* node, ParsingContext& context, bool isVst,
                                     const ParamNamingContext& naming, const std::string& defaultProcessorInstance,
                                     bool allowAssignableInternalParam, bool midiAssignableByDefault);

    // ----- Reserved parameters (ContentLoaderReservedParameters.cpp) -----

    // Appends the 94 reserved VST parameters (plus the 2080 MIDI CC helpers when
    // `withMidiCcHelpers`) and registers their MIDI controller assignments. Returns true.
    bool AddVstReservedParameters(ParametersParsingHelper& helper, bool withMidiCcHelpers);
    // The program-change parameter of one MIDI channel (0-15).
    static void MakeProgramChangeDescriptor(ParamDescriptor& descriptor, ParametersParsingHelper& helper,
                                            int32_t channel);
    // Appends the 63 reserved internal parameters (23 when "orrery_params" is 0). Returns true.
    bool AddInternalReservedParameters(ParametersParsingHelper& helper);

    // ----- Readers shared with the other passes -----

    // Reads the first "constants" child of `element` ("xmlfile" includes, "double" and "string"
    // constants). True when there is none or every element was taken; false when an element of an
    // unknown kind was met (logged). Other faults throw.
    static bool ParseConstants(xml_tools::Node* element, ParsingContext& context);
    // The document named by the include element's "filename", relative to the current file; parsed
    // once per read and kept in the context's cache. `canonicalPath` receives the cache key.
    static XMLDocument& LoadIncludedFile(xml_tools::Node* element, ParsingContext& context,
                                         std::filesystem::path& canonicalPath);
    // The `<if constant="...">` conditional: the expression (string constants expanded, then
    // evaluated and truncated) must give 0 (skip) or 1 (`reader` reads the children).
    static void ReadConditional(xml_tools::Node* element, ParsingContext& context, const ChildrenReader& reader);
    // One "processor" node into `ProcessorDescriptors`; `sole` when it is the file's only one.
    static void ReadProcessorNode(xml_tools::Node* element, bool sole);

    // Mapping tables: every "mapping-table" child of `node` ("name", "values": increasing numbers
    // separated by commas or blanks, an "f" suffix allowed) is registered in the descriptor set's
    // custom mappings. Without a descriptor set the values are only checked.
    static void ReadMappingTables(xml_tools::Node* node, ParsingContext& context);
    // The mapping the attributes declare: a curve ("mapping", "mapping-min", "mapping-max") or a
    // mapping table ("mapping-table"), with precisions and the flipped flag; empty when they
    // declare none. `paramName` prefixes some messages.
    static void ReadMappingAttributes(std::optional<MappingTools::MappedRange>& mapping,
                                      const MappingAttributes& attributes, const std::string& paramName,
                                      ParsingContext& context);
    static void ReadMappingNode(std::optional<MappingTools::MappedRange>& mapping, const xml_tools::Node* element,
                                const std::string& paramName, ParsingContext& context);
    // A parameter's mapping: from its own attributes, or from its versioned "mapping" children
    // (each kept in mVersionedValues; the last, newest one is the mapping).
    static void ReadParamMappings(const xml_tools::Node* paramElement, const MappingAttributes& attributes,
                                  ParamDescriptor& descriptor, ParsingContext& context);

    // Item lists. Definitions: every "item_list" child of `node` enters the context's table under
    // its name (the table is emptied first when `clear` is set).
    static void ReadItemListDefinitions(xml_tools::Node* node, ParsingContext& context, bool clear);
    // The item list of one "param" element (inline, referenced or versioned) and its default item.
    static void ReadItemList(xml_tools::Node* paramElement, ParsingContext& context, ParamDescriptor& descriptor);
    // One versioned "item_list" reference of a parameter.
    static void ReadVersionnedItemList(ParsingContext& context, ParamDescriptor& descriptor,
                                       const xml_tools::Node* element);
    // The list that the children of `node` declare: a shared named list or cached range when it is
    // the only child, else a new list of the items, references, ranges and <if> blocks in order.
    // `name` is used in messages only; `requireProcessorValues` makes every item need
    // "processorvalue" once one has it.
    static const ItemList& ReadUnversionnedItemList(xml_tools::Node* node, ParsingContext& context,
                                                    const std::string& name, bool requireProcessorValues);
    // A precomputed range ("from" with "to", or with "nb" and "step"): appended to `target`, or,
    // without a target, a list cached in the context's table under a key made of the bounds.
    // `nextValue` is the next automatic value, updated past the range. Ranges above
    // kMaxPrecomputedItems items (or with a negative "nb") are refused.
    static const ItemList& GetPrecomputedFromToList(ItemList* target, const xml_tools::Node* element,
                                                    const std::string& name, ParsingContext& context,
                                                    int32_t& nextValue);

    static constexpr uint64_t kMaxPrecomputedItems = 100000;

    // ----- Results of the read -----

    int32_t GetInstrumentId() const { return mInstrumentId; }
    bool IsPrimaryLoad() const { return mPrimaryLoad; }
    const std::vector<std::string>& GetMidiControllerNames() const { return mMidiControllerNames; }
    const std::string& GetHostName() const { return mHostName; }
    const std::string& GetMainProcessorInstance() const { return mMainProcessorInstance; }
    bool GetOrreryParams() const { return mOrreryParams; }
    bool GetAllowAssignableInternalParam() const { return mAllowAssignableInternalParam; }
    bool GetMidiAssignableByDefault() const { return mMidiAssignableByDefault; }
    ParsingContext& GetContext() { return mContext; }

private:
    // Steps of ReadContent that run under its exception guard.
    void ReadDocument(const std::string& path);
    void ReadRootAttributes();
    void ReadProcessors();

    int32_t mInstrumentId = 0;
    bool mPrimaryLoad = true;
    std::vector<std::string> mMidiControllerNames;
    ParsingContext mContext;
    xml_tools::Node* mRootNode = nullptr; // valid only during ReadContent
    std::string mHostName;
    std::string mMainProcessorInstance;
    bool mOrreryParams = true;
    bool mAllowAssignableInternalParam = false;
    bool mMidiAssignableByDefault = true;
    std::function<int32_t()> mHostTypeDetector;
};

// Checks the parameter series that the editor and the host's MIDI handling need, in the
// descriptor set of the loader's instrument: "KeyboardNote1".."KeyboardNote128" and
// "NoteColor1".."NoteColor128" complete and in order when their first one exists and, on a primary
// load outside the library's test host, "VST3_CtrlAllSoundsOff" and "VST3_CtrlAllNotesOff".
// Also marks "PresetLoading" and those two as not saved and ignored on load. False (logged) when a
// check fails.
bool CheckNorvaneMandatoryParameterDescriptors(ContentLoader& loader);

// Replaces every "IDX_<key>" token of `text` by the number that follows the first occurrence of
// <key> in `name` that is followed by a digit, plus `offset` ("IDX_Osc" in "Osc12_Env3" gives
// "12"). Throws CException when a key is empty, absent from the name or its number too long.
std::string ReplaceBlockIndices(const std::string& text, const std::string& name, int32_t offset);

} // namespace Norvane::WrapperLib
