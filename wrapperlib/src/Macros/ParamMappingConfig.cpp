// ParamMappingMgr: reading the mapping configuration "mapping.pref.xml" (families, their default
// destination pages and the default macros) once, from Init.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

namespace Norvane::WrapperLib {

namespace {

constexpr const char* kFileName = "mapping.pref.xml";

bool CanOpen(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

std::string Text(const xml_tools::Attribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

std::string OptionalText(const xml_tools::Node* node, const char* name)
{
    const xml_tools::Attribute* attribute = node->first_attribute(name);
    return attribute != nullptr ? Text(attribute) : std::string();
}

// The document's "rootnode"; throws when the file does not parse or has none.
xml_tools::Node* OpenRoot(const std::string& path, const std::string& reportedPath, xml_tools::Document& document,
                          std::string& text)
{
    xml_tools::Node* root = nullptr;
    try
    {
        root = xml_tools::LoadRootNode(path, document, text);
    }
    catch (const std::exception&)
    {
        root = nullptr;
    }
    if (root == nullptr)
        NORVANE_THROW("Error on opening mapping XML file : " + reportedPath);
    return root;
}

void CollectLayoutNames(const std::vector<DefaultMappingEntry>& entries, std::set<std::string>& names)
{
    for (const DefaultMappingEntry& entry : entries)
        for (const DestinationLayout& layout : entry.mLayouts)
            names.insert(layout.mControllerName);
}

} // namespace

bool ParamMappingMgr::LoadConfig()
{
    const std::string folder =
        mResourcesFolder.empty() ? Resources::GetInstance()->GetResourcesFolder() : mResourcesFolder;
    const std::string path = folder + "/" + kFileName;
    if (!CanOpen(path))
    {
        NORVANE_LOG_LOC("parameters", CLog::Info, " No param mapping file : ", path);
        return true;
    }

    try
    {
        // Multi-instrument products also read each instrument's own default macros.
        const bool multiInstrument = mInstrumentId == 1 || mInstrumentId == 50 || mInstrumentId == 60;
        if (multiInstrument)
        {
            for (uint32_t i = 0; i < kInstrumentCount; ++i)
            {
                const std::string instrumentPath = folder + "/" + JuceNorvaneLib::InstrumentTable::GetRows()[i].mFileKey +
                                                   "/" + "resources" + "/" + "/" + kFileName;
                if (!CanOpen(instrumentPath))
                    continue;
                xml_tools::Document document;
                std::string text;
                xml_tools::Node* root = OpenRoot(instrumentPath, path, document, text);
                ParamMappingInstrumentData::LoadDefaultMappingMacros(root->first_node("defaultmappingmacro"),
                                                                     mDefaultMacros, mInstrumentData, i);
            }
        }

        xml_tools::Document document;
        std::string text;
        xml_tools::Node* root = OpenRoot(path, path, document, text);
        if (!LoadMappedParams(root, std::string(), 0))
            NORVANE_THROW("Load mapped parameter failed on file : " + path);
        if (!multiInstrument)
            AppendMacroFamilies();
        CheckControllerNames();
        return true;
    }
    catch (const std::exception& error)
    {
        CLog::Log("parameters", CLog::Error, "[XML] Error on parse mapping file ", path, " : ", error.what());
    }
    catch (...)
    {
        CLog::Log("parameters", CLog::Error, "[XML] Error on parse mapping file ", path);
    }
    return false;
}

void ParamMappingMgr::AppendMacroFamilies()
{
    const size_t macroCount = mWorkingSlot < kSlotCount ? mLoading[mWorkingSlot].mMacroIds.size() : 0;
    for (size_t k = 0; k < macroCount; ++k)
    {
        MappingFamilyConfig config;
        config.mName = "Macro" + std::to_string(k + 1) + "_Mapped";
        config.mKind = kFamilyOnePage;
        config.mPages.resize(1);
        config.mDefaultMapping = false;
        config.mDefaultMappingIndex = static_cast<int32_t>(k);
        config.mSlot = kMappingSlotAny;
        mFamilyConfigs.push_back(std::move(config));
    }
}

void ParamMappingMgr::CheckControllerNames() const
{
    std::set<std::string> names;
    for (const std::vector<DefaultMacro>& macros : mDefaultMacros)
        for (const DefaultMacro& macro : macros)
            CollectLayoutNames(macro.mDestinations, names);
    for (const MappingFamilyConfig& config : mFamilyConfigs)
        for (const std::vector<DefaultMappingEntry>& page : config.mPages)
            CollectLayoutNames(page, names);
    for (const std::string& name : names)
        if (std::find(mControllerNames.begin(), mControllerNames.end(), name) == mControllerNames.end())
            NORVANE_THROW("Midi Controller name " + name + " used in mapping.pref.xml not existing in controllers.pref.xml");
}

bool ParamMappingMgr::LoadMappedParams(const xml_tools::Node* element, const std::string& prefix, int32_t blockIndex)
{
    for (const xml_tools::Node* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string name = xml_tools::GetRequiredAttribute(child, "name");
        const std::string fullName = prefix.empty() ? name : (name.empty() ? prefix : prefix + "_" + name);
        const std::string_view tag(child->name(), child->name_size());

        if (tag == "block")
        {
            const unsigned long count = stlutils::StoUL(xml_tools::GetRequiredAttribute(child, "nbblock"));
            for (unsigned long k = 0; k < count; ++k)
            {
                const std::string childPrefix = count >= 2 ? fullName + std::to_string(k + 1) : fullName;
                if (!LoadMappedParams(child, childPrefix, static_cast<int32_t>(k)))
                    return false;
            }
        }
        else if (tag == "param")
        {
            const bool hasInstrument = child->first_node("instrument") != nullptr;
            const bool hasSlot = child->first_node("slot") != nullptr;
            const bool hasDest = child->first_node("dest") != nullptr;
            if (int(hasInstrument) + int(hasSlot) + int(hasDest) != 1)
            {
                NORVANE_LOG_LOC("parameters", CLog::Error,
                                "mapping file: 'param' node must have either 'instrument' or 'slot' or "
                                "'default_param_name' as children");
                return false;
            }
            MappingFamilyConfig config;
            config.mName = fullName;
            if (const xml_tools::Attribute* defaultMapping = child->first_attribute("default_mapping"))
                config.mDefaultMapping = xml_tools::GetBoolAttribute(defaultMapping, "param");
            const std::string destSlot = xml_tools::GetRequiredAttribute(child, "dest_slot");
            const int32_t slot = destSlot == "current" ? kMappingSlotCurrent
                                 : destSlot == "any"   ? kMappingSlotAny
                                                       : stlutils::StoI(destSlot);
            for (size_t s = 0; s < 3; ++s)
                config.mSlotPrefixes[s] = OptionalText(child, ("prefix_slot" + std::to_string(s)).c_str());

            bool loaded = false;
            if (hasInstrument)
            {
                config.mKind = kFamilyPerInstrument;
                config.mSlot = slot;
                mFamilyConfigs.push_back(std::move(config));
                loaded = LoadInstrumentDestinations(child, mFamilyConfigs.back());
            }
            else if (hasSlot)
            {
                config.mKind = kFamilyPerSlot;
                config.mSlot = slot;
                mFamilyConfigs.push_back(std::move(config));
                loaded = LoadSlotDestinations(child, mFamilyConfigs.back());
            }
            else
            {
                config.mKind = kFamilyOnePage;
                config.mDefaultMappingIndex = blockIndex;
                config.mSlot = kMappingSlotCurrent;
                config.mPages.resize(1);
                mFamilyConfigs.push_back(std::move(config));
                ParamMappingInstrumentData::LoadDefaultParams(child, mFamilyConfigs.back().mPages[0], mInstrumentData[0]);
                loaded = true;
            }
            if (!loaded)
                return false;
        }
        else if (tag == "defaultmappingmacro")
        {
            ParamMappingInstrumentData::LoadDefaultMappingMacros(child, mDefaultMacros, mInstrumentData,
                                                                 static_cast<uint32_t>(std::max(mInstrumentId, 0)));
        }
    }
    return true;
}

bool ParamMappingMgr::LoadSlotDestinations(const xml_tools::Node* familyElement, MappingFamilyConfig& family)
{
    size_t pageCount = 0;
    for (const xml_tools::Node* slot = familyElement->first_node("slot"); slot != nullptr;
         slot = slot->next_sibling("slot"))
        pageCount = std::max<size_t>(pageCount, stlutils::StoUL(xml_tools::GetRequiredAttribute(slot, "id")) + 1);
    family.mPages.assign(pageCount, {});
    for (const xml_tools::Node* slot = familyElement->first_node("slot"); slot != nullptr;
         slot = slot->next_sibling("slot"))
    {
        const unsigned long id = stlutils::StoUL(xml_tools::GetRequiredAttribute(slot, "id"));
        if (!ParamMappingInstrumentData::LoadDefaultParams(slot, family.mPages[id], mInstrumentData[0]))
            return false;
    }
    return true;
}

bool ParamMappingMgr::LoadInstrumentDestinations(const xml_tools::Node* familyElement, MappingFamilyConfig& family)
{
    family.mPages.assign(kInstrumentCount, {});
    for (const xml_tools::Node* instrument = familyElement->first_node("instrument"); instrument != nullptr;
         instrument = instrument->next_sibling("instrument"))
    {
        const uint32_t id = GetInstrumentIdFromNode(instrument);
        if (id == 0)
            return false;
        if (ParamMappingInstrumentData::LoadDefaultParams(instrument, family.mPages[id], mInstrumentData[id]))
        {
            if (const xml_tools::Node* macros = instrument->first_node("defaultmappingmacro"))
            {
                // The instrument data of these macros is not kept.
                auto scratch = std::make_unique<std::array<ParamMappingInstrumentData, kInstrumentCount>>();
                ParamMappingInstrumentData::LoadDefaultMappingMacros(macros, mDefaultMacros, *scratch, id);
            }
            continue;
        }
        if (id == 60)
            return true;
        CLog::Log("parameters", CLog::Error, "[XML] Mapping : instrument ", JuceNorvaneLib::InstrumentTable::GetKey(id),
                  " not found.");
        return false;
    }
    return true;
}

uint32_t ParamMappingMgr::GetInstrumentIdFromNode(const xml_tools::Node* element)
{
    const std::string name = xml_tools::GetRequiredAttribute(element, "name");
    const auto& rows = JuceNorvaneLib::InstrumentTable::GetRows();
    for (uint32_t i = 1; i < kInstrumentCount; ++i)
        if (rows[i].mKey == name)
            return i;
    for (uint32_t i = 1; i < kInstrumentCount; ++i)
        if (rows[i].mFileKey == name)
            return i;
    CLog::Log("parameters", CLog::Error, "[XML] Mapping : bad instrument name found : ", name);
    return 0;
}

} // namespace Norvane::WrapperLib
