// BaseController: the default preset of a bank and the presets root it is read from.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "basictools/xml/XMLTools.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetFiles.h"
#include "wrapperlib/src/VST3/DefaultPresetFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Norvane::WrapperLib {

std::string BaseController::GetPresetsRoot()
{
    return JuceNorvaneLib::GetPresetsRootFolder();
}

bool BaseController::InitDefaultPreset(const std::string& bankName)
{
    const std::string presetsRoot = GetPresetsRoot();
    const std::string productName =
        JuceNorvaneLib::InstrumentTable::GetDisplayName(JuceNorvaneLib::InstrumentTable::kThisProduct, true);
    const std::string path = FindDefaultPresetPath(productName, presetsRoot, kFeaturedPresetsFileName, bankName,
                                                   JuceNorvaneLib::GetDefaultPresetPath(bankName));
    const std::string presetName = path.empty() ? std::string() : std::filesystem::path(path).filename().string();
    CLog::Log("state", CLog::Info, "[InitDefaultPreset] Bank:", bankName, " Preset:", presetName);
    if (path.empty())
        return false;
    return LoadDefaultPreset(path, presetsRoot, mDefaultPreset);
}

namespace {

// The table id of a key name, else of a display name; 0 when neither.
int InstrumentIdOfName(const std::string& name)
{
    const int byKey = JuceNorvaneLib::InstrumentTable::IndexOfKey(name);
    return byKey != 0 ? byKey : JuceNorvaneLib::InstrumentTable::IndexOfDisplayName(name);
}

} // namespace

bool BaseController::SetupPresetDatabase(std::vector<int32_t>& instrumentIds)
{
    xml_tools::Document document;
    std::string text;
    const xml_tools::Node* root = nullptr;
    try
    {
        root = xml_tools::LoadRootNode(mGUIXML, document, text);
    }
    catch (const std::exception&)
    {
        root = nullptr;
    }
    if (root == nullptr)
    {
        CLog::Log("init", CLog::Error, "GUI XML file not found for database initialization ", mGUIXML);
        return false;
    }

    std::string databasePath = GetPresetsRoot() + "/db.db3";
    std::replace(databasePath.begin(), databasePath.end(), '\\', '/');
    const uint32_t product = JuceNorvaneLib::InstrumentTable::kThisProduct;
    const std::string defaultName = JuceNorvaneLib::InstrumentTable::GetKey(product);
    const bool useStore = UseSoundStoreController();

    std::vector<std::string> names;
    if (const xml_tools::Node* database = root->first_node("database"); database != nullptr)
    {
        if (const xml_tools::Attribute* instruments = database->first_attribute("instruments"); instruments != nullptr)
        {
            const std::string value(instruments->value(), instruments->value_size());
            size_t start = 0;
            while (start <= value.size())
            {
                const size_t comma = std::min(value.find(',', start), value.size());
                std::string piece = value.substr(start, comma - start);
                start = comma + 1;
                piece.erase(piece.begin(), std::find_if(piece.begin(), piece.end(),
                                                        [](unsigned char c) { return std::isspace(c) == 0; }));
                if (piece.empty())
                    continue;
                if (InstrumentIdOfName(piece) == 0)
                    NORVANE_THROW("Error: Unknown instrument name '" + piece + "' in gui xml. ");
                names.push_back(piece);
            }
        }
        else if (!defaultName.empty())
        {
            if (JuceNorvaneLib::InstrumentTable::IndexOfKey(defaultName) < 1)
                NORVANE_THROW("Error: Unknown default instrument name '" + defaultName + "' for browser config. ");
            names.push_back(defaultName);
        }
        for (const std::string& name : names)
            if (const int id = InstrumentIdOfName(name); id != 0)
                instrumentIds.push_back(id);
    }
    else
    {
        const std::string displayName = JuceNorvaneLib::InstrumentTable::GetDisplayName(product, true);
        if (displayName.empty())
            databasePath.clear();
        else
            names.push_back(displayName);
        instrumentIds.push_back(static_cast<int32_t>(product));
    }

    std::error_code error;
    const bool databaseExisted = !databasePath.empty() &&
                                 std::filesystem::status(std::filesystem::u8path(databasePath), error).type() !=
                                     std::filesystem::file_type::not_found &&
                                 !error;
    CreatePresetBrowserController(databasePath, names, useStore);
    if (JuceNorvaneLib::IPresetManager* presetManager = GetPresetManager(); presetManager != nullptr)
    {
        // Throws when the hook left the preset manager without a browser controller.
        presetManager->GetPresetBrowserController().mDatabaseExisted = databaseExisted;
    }
    else if (mOwnPresetBrowserController)
    {
        mOwnPresetBrowserController->mDatabaseExisted = databaseExisted;
    }
    return true;
}

} // namespace Norvane::WrapperLib
