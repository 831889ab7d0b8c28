// A fake MTS-ESP tuning library for the tests: the nine entry points the engine binds, plus
// FakeMts_* controls through which a test sets the master, the tuning tables and the filtered
// notes, and reads how many clients are registered. A test opens the same file as the engine, so
// both see one instance of this state.
#include <cmath>

#define FAKE_MTS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool gHasMaster = false;
int gRegisteredClients = 0;
int gFilteredNote = -1;
int gMultiChannel = -1;  // the channel that uses its own table, -1 none
double gTable[128];
double gChannelTable[128];
bool gTablesReady = false;

void EnsureTables()
{
    if (gTablesReady)
        return;
    for (int note = 0; note < 128; ++note)
        gTable[note] = gChannelTable[note] = 440.0 * std::exp2((note - 69) / 12.0);
    gTablesReady = true;
}

} // namespace

FAKE_MTS_EXPORT void MTS_RegisterClient()
{
    ++gRegisteredClients;
}
FAKE_MTS_EXPORT void MTS_DeregisterClient()
{
    --gRegisteredClients;
}
FAKE_MTS_EXPORT bool MTS_HasMaster()
{
    return gHasMaster;
}
FAKE_MTS_EXPORT bool MTS_ShouldFilterNote(char note, char)
{
    return note == gFilteredNote;
}
FAKE_MTS_EXPORT bool MTS_ShouldFilterNoteMultiChannel(char note, char)
{
    return note == gFilteredNote;
}
FAKE_MTS_EXPORT const double* MTS_GetTuningTable()
{
    EnsureTables();
    return gTable;
}
FAKE_MTS_EXPORT const double* MTS_GetMultiChannelTuningTable(char)
{
    EnsureTables();
    return gChannelTable;
}
FAKE_MTS_EXPORT bool MTS_UseMultiChannelTuning(char channel)
{
    return channel == gMultiChannel;
}
FAKE_MTS_EXPORT const char* MTS_GetScaleName()
{
    return "Fake scale";
}

// ----- controls for the tests ------------------------------------------------------------------

FAKE_MTS_EXPORT void FakeMts_Reset()
{
    gHasMaster = false;
    gFilteredNote = -1;
    gMultiChannel = -1;
    gTablesReady = false;
    EnsureTables();
}
FAKE_MTS_EXPORT void FakeMts_SetHasMaster(bool hasMaster)
{
    gHasMaster = hasMaster;
}
FAKE_MTS_EXPORT int FakeMts_GetRegisteredClients()
{
    return gRegisteredClients;
}
FAKE_MTS_EXPORT void FakeMts_SetFilteredNote(int note)
{
    gFilteredNote = note;
}
/// Retunes one note of the shared table (or of the per-channel table) to a frequency.
FAKE_MTS_EXPORT void FakeMts_SetFrequency(int note, double hz, bool channelTable)
{
    EnsureTables();
    (channelTable ? gChannelTable : gTable)[note] = hz;
}
FAKE_MTS_EXPORT void FakeMts_SetMultiChannel(int channel)
{
    gMultiChannel = channel;
}
