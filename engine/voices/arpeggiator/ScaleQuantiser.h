// ScaleQuantiser: forces notes into a musical scale given as a 12-bit mask of pitch classes.
//
// Bit d (1..11) of the mask puts the semitone d above the root into the scale; the root itself is
// always in it. Build turns the mask into a 12-entry map from each semitone above the root to the
// scale note replacing it (the nearest one, ties going down; a semitone whose nearest scale note is
// the root above maps to 12), so the map never decreases. Lookup reads the map for any distance
// from the root, octaves included.
//
// The arpeggiator owns one, rebuilds it when its scale parameters change and looks up every note it
// plays. Plain data; Build and Lookup neither allocate nor throw (audio thread).
#pragma once

#include <array>
#include <cstdint>

namespace Norvane::engine {

/// The arpeggiator's built-in scales in "PitchScale" order: Chromatic, Major, Natural Minor,
/// Harmonic Minor, Melodic Minor, Lydian, Mixolydian, Dorian, Phrygian, Locrian, Major Pentatonic,
/// Minor Pentatonic, Blues, Fifth. "PitchScale" 14 selects the user mask instead.
inline constexpr std::array<int32_t, 14> kBuiltInScaleMasks = {
    0xFFF, 0xAB5, 0x5AD, 0x9AD, 0xAAD, 0xAD5, 0x6B5, 0x6AD, 0x5AB, 0x56B, 0x295, 0x4A9, 0x4E9, 0x081,
};

class ScaleQuantiser
{
public:
    /// A mask of 0 or above 4095 is taken as the root alone.
    void Build(int32_t mask) noexcept;
    /// The replacement distance from the root for the distance x (whole semitones; the fraction is
    /// dropped), octaves included; negative distances fold into the octave below.
    float Lookup(float x) const noexcept;

    const std::array<uint32_t, 12>& GetMap() const noexcept { return mMap; }

private:
    std::array<uint32_t, 12> mMap = {};
};

} // namespace Norvane::engine
