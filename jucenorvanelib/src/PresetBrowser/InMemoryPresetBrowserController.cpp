#include "jucenorvanelib/src/PresetBrowser/InMemoryPresetBrowserController.h"

#include <utility>

namespace Norvane::JuceNorvaneLib {

namespace {

std::string WithNumber(std::string text, long long number)
{
    text += ' ';
    text += std::to_string(number);
    return text;
}

} // namespace

InMemoryPresetBrowserController::InMemoryPresetBrowserController(std::string databasePath,
                                                                 IPresetManager* presetManager,
                                                                 std::vector<std::string> instrumentNames)
    : mDatabasePath(std::move(databasePath)), mPresetManager(presetManager),
      mInstrumentNames(std::move(instrumentNames))
{
}

bool InMemoryPresetBrowserController::LoadPresetFromPath(int /*asynchronous*/, int part, const std::string& path,
                                                         int /*flags*/, bool /*fromUndo*/)
{
    std::string call = WithNumber("LoadPresetFromPath", part);
    call += ' ';
    call += path;
    Record(std::move(call));
    return false;
}

void InMemoryPresetBrowserController::Init(int mode, bool runInBackground, int option)
{
    std::string call = WithNumber("Init", mode);
    call += runInBackground ? " background" : " foreground";
    Record(WithNumber(std::move(call), option));
    mInitialised = true;
}

void InMemoryPresetBrowserController::EnsurePopulated()
{
    Record("EnsurePopulated");
}

void InMemoryPresetBrowserController::SetBrowseMode(int mode, bool refresh)
{
    std::string call = WithNumber("SetBrowseMode", mode);
    if (refresh)
        call += " refresh";
    Record(std::move(call));
    mBrowseMode = mode;
}

void InMemoryPresetBrowserController::SetStageView(bool on)
{
    Record(on ? "SetStageView on" : "SetStageView off");
}

bool InMemoryPresetBrowserController::HandleEvent(int32_t event, int32_t /*a*/, int32_t /*b*/)
{
    Record(WithNumber("HandleEvent", event));
    return mModalShowing;
}

bool InMemoryPresetBrowserController::MultiFilter(bool pressed)
{
    Record(pressed ? "MultiFilter pressed" : "MultiFilter released");
    return false;
}

void InMemoryPresetBrowserController::SetStartPage(int page)
{
    Record(WithNumber("SetStartPage", page));
}

void InMemoryPresetBrowserController::SetControllerName(const std::string& name)
{
    std::string call = "SetControllerName ";
    call += name;
    Record(std::move(call));
    mControllerName = name;
}

void InMemoryPresetBrowserController::RefreshPresetList(bool refilter, bool selectCurrent)
{
    std::string call = "RefreshPresetList";
    call += refilter ? " refilter" : "";
    call += selectCurrent ? " selectCurrent" : "";
    Record(std::move(call));
}

void InMemoryPresetBrowserController::OnPresetLoaded()
{
    Record("OnPresetLoaded");
}

void InMemoryPresetBrowserController::OnPresetLoadFinished(bool partLoad)
{
    Record(partLoad ? "OnPresetLoadFinished part" : "OnPresetLoadFinished");
}

void InMemoryPresetBrowserController::Record(std::string call)
{
    mCalls.push_back(std::move(call));
}

} // namespace Norvane::JuceNorvaneLib
