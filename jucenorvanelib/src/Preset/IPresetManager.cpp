#include "jucenorvanelib/src/Preset/IPresetManager.h"

#include <stdexcept>
#include <utility>

namespace Norvane::JuceNorvaneLib {

IPresetManager::IPresetManager() = default;
IPresetManager::~IPresetManager() = default;

PresetBrowserController& IPresetManager::GetPresetBrowserController()
{
    if (!mPresetBrowserController)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mPresetBrowserController;
}

void IPresetManager::SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller)
{
    mPresetBrowserController = std::move(controller);
}

} // namespace Norvane::JuceNorvaneLib
