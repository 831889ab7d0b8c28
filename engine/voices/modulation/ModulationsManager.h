// ModulationsManager: the product's modulation matrix, 13 sources to 157 destinations for 8 voices,
// named "Modulations" (parameters "Modulations_Dst<d>_Src<s>_<field>", 10205 of them).
//
// Sources: 0 modulation wheel, 1 keyboard tracking, 2 velocity, 3 release velocity, 4 aftertouch,
// 5 MPE slide, 6-9 macros 1-4, 10-12 modulator slots 1-3. The slots' sources change every block;
// sources 1-5 are per voice, the others global; aftertouch and MPE slide keep a channel value of
// their own in their global buffer (ModulationPolicy). Destinations 26, 27, 29, 33-99 and the last
// destination of each modulator slot (118, 137, 156) are evaluated once for the instrument.
//
// The constructor runs Init once, so the buffers exist from the start; readers take their
// pointers after that (or after a later Init). Threading and real time: as PolyModulations.
#pragma once

#include "engine/voices/modulation/PolyModulations.h"

#include <cstdint>
#include <string>

namespace Norvane::Processor {

/// Matrix policy of the product: sources that always read their global (channel) value when a
/// global destination is evaluated.
struct ModulationPolicy
{
    static constexpr Norvane::dsp::SourceSet kAlwaysMonoSources = (1u << 5) | (1u << 4);
};

/// Product source numbers.
enum ModulationSource : uint32_t
{
    kSourceModWheel = 0,
    kSourceKeyTracking = 1,
    kSourceVelocity = 2,
    kSourceReleaseVelocity = 3,
    kSourceAftertouch = 4,
    kSourceMpeSlide = 5,
    kSourceMacro1 = 6,
    kSourceModulatorSlot1 = 10,
    kNumModulationSources = 13
};
constexpr uint32_t kNumModulationDestinations = 157;
constexpr uint32_t kNumModulationVoices = 8;

using ModulationsMatrix = Norvane::dsp::PolyModulations<kNumModulationSources, kNumModulationDestinations,
                                                        kNumModulationVoices, 0, ModulationPolicy>;

class ModulationsManager : public ModulationsMatrix
{
public:
    /// The modulator slots, which change every block.
    static constexpr Norvane::dsp::SourceSet kContinuousSources = 0x1C00;
    /// Modulation wheel, macros and modulator slots.
    static constexpr Norvane::dsp::SourceSet kGlobalSources = 0x1FC1;

    explicit ModulationsManager(std::string name = "Modulations");

    /// The product's global destinations.
    static DestinationSet MakeGlobalDestinations() noexcept;
};

} // namespace Norvane::Processor

extern template class Norvane::dsp::ModulationsBase<13, 157, Norvane::Processor::ModulationPolicy>;
extern template class Norvane::dsp::PolyModulations<13, 157, 8, 0, Norvane::Processor::ModulationPolicy>;
