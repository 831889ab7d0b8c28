// The arpeggiator's note-order generators and their registry.
//
// A NoteOrderGenerator turns the number of notes n an arpeggiator plays into the positions
// (0 … n-1 in its note list) that one pass of the arpeggio steps through; it appends them to the
// empty list it is given. NoteOrderRegistry maps the keys 0 to 18 to the nineteen generators
// (17 and 18 both shuffle). Arpeggiators copy the generators they need when their pattern list is
// set; the registry is built at module load and read-only afterwards.
//
// Generators are reentrant and keep no state; they run on the audio thread when an arpeggiator
// rebuilds its sequence and allocate only when the list grows beyond its reserved capacity. The
// shuffle draws its seed from the clock in whole microseconds at every call (two calls within one
// microsecond give the same permutation); tests replace the clock with SetNoteOrderShuffleClock.
#pragma once

#include "engine/tables/ModuleTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Norvane::engine {

using NoteOrderGenerator = std::function<void(unsigned short noteCount, std::vector<unsigned short>& order)>;
using NoteOrderMap = std::unordered_map<int32_t, NoteOrderGenerator>;

extern ModuleTable<NoteOrderMap> NoteOrderRegistry;

inline constexpr int32_t NoteOrderKeyCount = 19;

// The generator of a key as a plain function (keys 0 to 18; any other key gives the ascending
// order, so a caller never ends up with an empty generator).
void (*NoteOrderFunction(int32_t key))(unsigned short, std::vector<unsigned short>&);

// The registry's generator for key, or the ascending order for a key it does not hold.
NoteOrderGenerator FindNoteOrderGenerator(int32_t key);

// Microseconds since an arbitrary epoch; the shuffle keeps the low 32 bits as its seed.
using MicrosecondClock = uint64_t (*)();
// Replaces the shuffle's clock; nullptr restores the system clock. For tests.
void SetNoteOrderShuffleClock(MicrosecondClock clock) noexcept;

// Pattern keys every arpeggiator starts with ("MelodicPattern" has one step per key).
inline constexpr std::array<int32_t, 16> ArpDefaultPatternKeys = {15, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17};

// One entry of the product's pattern list: a generator key and the codes applied with it
// (direction as a "ProgressMode" value, octave arrangement as an "OctaveMode" value, note order:
// 0 sort by pitch, 2 reverse the held order, otherwise as held).
struct ArpPatternRecord
{
    int32_t key;
    int32_t direction;
    int32_t octaveArrangement;
    int32_t noteOrder;
};

inline constexpr std::array<ArpPatternRecord, 30> ArpProductPatterns = {{
    {15, 0, 1, 0}, {15, 1, 1, 0}, {15, 2, 1, 0}, {15, 3, 1, 0}, {18, 0, 0, 0}, {17, 0, 0, 0},
    {15, 0, 1, 1}, {1, 0, 1, 0},  {1, 1, 1, 0},  {1, 2, 1, 0},  {5, 0, 1, 0},  {5, 1, 1, 0},
    {5, 2, 1, 0},  {2, 0, 1, 0},  {2, 1, 1, 0},  {3, 0, 1, 0},  {3, 1, 1, 0},  {6, 0, 2, 0},
    {6, 1, 2, 0},  {0, 0, 2, 0},  {0, 1, 2, 0},  {7, 0, 0, 0},  {1, 0, 0, 0},  {11, 2, 0, 0},
    {4, 0, 2, 0},  {14, 0, 0, 0}, {13, 0, 0, 0}, {8, 1, 2, 0},  {10, 0, 2, 0}, {12, 3, 0, 0},
}};

namespace detail {
NoteOrderMap MakeNoteOrderMap();
} // namespace detail

} // namespace Norvane::engine
