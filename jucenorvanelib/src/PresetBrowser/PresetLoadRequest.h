// PresetLoadRequest: the description of one preset load, copied by value from the caller to the
// preset loader (PresetLoader.h) and, for an asynchronous load, to its worker.
//
// Plain data; no threading rules of its own.
#pragma once

#include "jucenorvanelib/src/Preset/PresetData.h"

#include <cstdint>
#include <filesystem>

namespace Norvane::JuceNorvaneLib {

struct PresetLoadRequest
{
    // The preset file; empty for a request that empties a slot.
    std::filesystem::path mPath;
    // 0 loads the whole preset; 1 or 2 loads the file into that part of the current multi (or empties it).
    uint32_t mSlot = 0;
    // The instrument the request is made for, compared with the instrument of the preset read.
    int32_t mTargetInstrument = 0;
    // Handed to PresetData::ReadPresetFile (kReadCheckFileSystem, kReadNormalize).
    uint32_t mReadFlags = PresetData::kReadCheckFileSystem;
    // After a synchronous load, mark the manager's preset modified and tell its listeners.
    bool mMarkModified = false;
    // 1: the load runs on the asynchronous loader's worker; 0: on the caller's thread.
    int32_t mAsynchronous = 0;
};

} // namespace Norvane::JuceNorvaneLib
