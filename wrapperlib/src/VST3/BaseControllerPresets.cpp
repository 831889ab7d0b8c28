// BaseController: the default preset of a bank and the presets root it is read from.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/log/CLog.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Preset/PresetFiles.h"
#include "wrapperlib/src/VST3/DefaultPresetFiles.h"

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

} // namespace Norvane::WrapperLib
