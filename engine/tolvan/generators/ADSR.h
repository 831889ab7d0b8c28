// Norvane::Processor::ADSR: the product's envelope base. The library envelope (Norvane::dsp::ADSR)
// with sustain tracking on: the sustain stage calls the virtual SustainValue per sample and counts
// the samples spent in sustain (reset when the decay ends), so that a derived envelope can let its
// sustain level drift over time. Everything else is the library envelope's.
// Threading and real time: as dsp::ADSR.
#pragma once

#include "engine/dsp/generators/ADSR.h"

#include <string>
#include <vector>

namespace Norvane::Processor {

class ADSR : public dsp::ADSR
{
public:
    explicit ADSR(std::string name) : ADSR(std::move(name), {}) {}

    uint32_t GetSustainSamples() const noexcept { return mSustainSamples; }

protected:
    ADSR(std::string name, const std::vector<dsp::ModuleParam>& extraParams)
        : dsp::ADSR(std::move(name), 7, extraParams)
    {
        mTracksSustain = true;
    }
};

} // namespace Norvane::Processor
