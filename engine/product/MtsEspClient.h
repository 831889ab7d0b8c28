// MtsEspClient: the engine's client of an MTS-ESP tuning library, loaded at run time.
//
// At construction the client looks for the tuning library ("LIBMTS.dll", mapped to the platform's
// library name) in its folder, binds the library's nine entry points by name and registers itself
// with MTS_RegisterClient; the destructor deregisters (MTS_DeregisterClient) and unloads the
// library. Every entry point is optional: a function the library lacks is simply not called. When
// no library is found, or while the library reports no master, the engine plays equal temperament
// with A4 (note 69) at 440 Hz: nothing is retuned and no note is filtered.
//
// The folder: $KESTREL_MTS_ESP_FOLDER when set, else the "MTS-ESP" folder of the program-data
// root (platform layer), which stands in for the common program files folder of the tuning
// library's own installer.
//
// Threading and real time: construction and destruction are set-up calls (they load and unload a
// library). HasMaster, ShouldFilterNote, GetRetuningSemitones and GetNoteFrequency run on the
// audio thread: they only call into the library, allocate nothing and never throw.
#pragma once

#include "basictools/platform/Platform.h"
#include "engine/voices/TuningClient.h"

#include <cstdint>
#include <string>

namespace Norvane::Processor {

class MtsEspClient final : public engine::TuningClient
{
public:
    static constexpr const char* kLibraryName = "LIBMTS.dll";
    static constexpr const char* kFolderName = "MTS-ESP";
    static constexpr const char* kFolderVariable = "KESTREL_MTS_ESP_FOLDER";
    static constexpr double kReferenceFrequency = 440.0;
    static constexpr int kReferenceNote = 69;

    /// The tuning library's entry points (the MTS-ESP library interface).
    using RegisterFunction = void (*)();
    using DeregisterFunction = void (*)();
    using HasMasterFunction = bool (*)();
    using ShouldFilterNoteFunction = bool (*)(char note, char channel);
    using ShouldFilterNoteMultiChannelFunction = bool (*)(char note, char channel);
    using GetTuningTableFunction = const double* (*)();
    using GetMultiChannelTuningTableFunction = const double* (*)(char channel);
    using UseMultiChannelTuningFunction = bool (*)(char channel);
    using GetScaleNameFunction = const char* (*)();

    /// Loads the library from DefaultFolder().
    MtsEspClient();
    /// Loads the library from `folder` (no library there: equal temperament).
    explicit MtsEspClient(const std::string& folder);
    ~MtsEspClient() override;

    MtsEspClient(const MtsEspClient&) = delete;
    MtsEspClient& operator=(const MtsEspClient&) = delete;

    /// $KESTREL_MTS_ESP_FOLDER, else <program-data root>/MTS-ESP; empty when neither is known.
    static std::string DefaultFolder();

    /// The library was found and loaded.
    bool IsLibraryLoaded() const noexcept { return mLibrary != nullptr; }
    /// The library is loaded and reports a tuning master.
    bool HasMaster() const noexcept;

    /// True when the master says the note (0..127) on that channel (0..15) must not sound.
    bool ShouldFilterNote(uint8_t note, uint8_t channel) const noexcept override;
    /// The note's deviation from equal temperament (A4 = 440 Hz) in semitones.
    float GetRetuningSemitones(uint8_t note, uint8_t channel) const noexcept override;
    /// The note's frequency in Hz: the master's table, else equal temperament.
    double GetNoteFrequency(uint8_t note, uint8_t channel) const noexcept;
    /// The master's scale name; empty without a master.
    const char* GetScaleName() const noexcept;

    /// Equal temperament with A4 = 440 Hz.
    static double EqualTemperamentFrequency(uint8_t note) noexcept;

private:
    void Bind();

    platform::LibraryHandle mLibrary = nullptr;
    RegisterFunction mRegisterClient = nullptr;
    DeregisterFunction mDeregisterClient = nullptr;
    HasMasterFunction mHasMaster = nullptr;
    ShouldFilterNoteFunction mShouldFilterNote = nullptr;
    ShouldFilterNoteMultiChannelFunction mShouldFilterNoteMultiChannel = nullptr;
    GetTuningTableFunction mGetTuningTable = nullptr;
    GetMultiChannelTuningTableFunction mGetMultiChannelTuningTable = nullptr;
    UseMultiChannelTuningFunction mUseMultiChannelTuning = nullptr;
    GetScaleNameFunction mGetScaleName = nullptr;
};

} // namespace Norvane::Processor
