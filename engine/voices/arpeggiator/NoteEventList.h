// Appending note events to a block's EventList without ever losing a note-off.
//
// An EventList holds 256 events and drops whatever arrives once it is full. For note-ons that only
// costs a note; a dropped note-off leaves a voice sounding for good. The arpeggiators therefore
// append through AppendNoteEvent, which gives note-offs priority: a note-off that finds the list
// full takes the place of the latest note-on in it (the note that would have started is simply not
// played; its later note-off, if any, finds no voice). Only a list made entirely of note-offs still
// drops a note-off, and then the dropped one repeats a note-off already in the list or ends a note
// that no list of this block started.
//
// Audio thread: no allocation, no locks, nothing thrown.
#pragma once

#include "engine/dsp/ProcessContext.h"

#include <cstdint>

namespace Norvane::engine {

inline constexpr uint8_t kMidiNoteOff = 0x80;
inline constexpr uint8_t kMidiNoteOn = 0x90;

/// A MIDI note-off, or a note-on with velocity 0 (which means the same).
bool IsNoteOffEvent(const dsp::EngineEvent& event) noexcept;
/// A MIDI note-on with a velocity above 0.
bool IsNoteOnEvent(const dsp::EngineEvent& event) noexcept;

/// Appends event; when the list is full a note-off replaces the latest note-on, anything else is
/// dropped. Returns whether the event is now in the list.
bool AppendNoteEvent(dsp::EventList& list, const dsp::EngineEvent& event) noexcept;
/// Appends the MIDI event {status, note, velocity} at sample offset 0 (data masked to 7 bits).
bool AppendNoteEvent(dsp::EventList& list, uint8_t status, uint8_t note, uint8_t velocity) noexcept;
/// Appends the events of source in order: as many as fit, then only note-offs (by priority).
void MergeNoteEvents(dsp::EventList& destination, const dsp::EventList& source) noexcept;

} // namespace Norvane::engine
