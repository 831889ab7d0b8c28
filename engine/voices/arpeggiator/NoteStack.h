// NoteStack: a fixed array of up to 128 notes in order of arrival, as the arpeggiator keeps them
// (keys held down, notes taking part in the arpeggio, note-offs still owed).
//
// Push appends at the end. A full stack either discards its oldest quarter to make room (the
// arpeggio's held notes, where losing the oldest notes is acceptable) or refuses the note; both
// cases write one line to the "audio_engine" log. Removed and cleared entries are zeroed.
//
// Plain data, no allocation: every operation may run on the audio thread (the full-stack messages
// go through CLog, which writes nothing unless logging is configured).
#pragma once

#include <cstdint>

namespace Norvane::engine {

/// One note as the arpeggiator stores it.
struct ArpNote
{
    uint8_t mNote = 0;
    uint8_t mVelocity = 0;
    uint8_t mChannel = 0;
};

class NoteStack
{
public:
    static constexpr uint32_t kCapacity = 128;
    /// Entries dropped from the front of a full stack when discarding is allowed (a quarter).
    static constexpr uint32_t kDiscardCount = kCapacity / 4;
    static constexpr int32_t kNotFound = -1;

    /// Appends note. When the stack is full: with discard, drops the 32 oldest entries first and
    /// logs a notice; without, logs an error and leaves the stack unchanged. Returns whether the note
    /// was appended.
    bool Push(const ArpNote& note, bool discard) noexcept;
    /// Removes entry index (later entries move down one place). Ignores an index beyond the count.
    void RemoveAt(uint32_t index) noexcept;
    /// Empties the stack.
    void Clear() noexcept;

    /// First entry with the same note number and channel (the same key), or kNotFound.
    int32_t FindKey(uint8_t note, uint8_t channel) const noexcept;
    /// First entry with the same note number on any channel, or kNotFound.
    int32_t FindNote(uint8_t note) const noexcept;

    uint32_t Size() const noexcept { return mCount; }
    bool IsEmpty() const noexcept { return mCount == 0; }
    const ArpNote& operator[](uint32_t index) const noexcept { return mNotes[index]; }
    ArpNote& operator[](uint32_t index) noexcept { return mNotes[index]; }
    const ArpNote* Data() const noexcept { return mNotes; }

private:
    ArpNote mNotes[kCapacity] = {};
    uint32_t mCount = 0;
};

} // namespace Norvane::engine
