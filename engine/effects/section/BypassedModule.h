// BypassedModule: the empty effect type (type 0 of an effect slot).
//
// A unit with an empty module name, 3 inputs, 2 outputs and one parameter "BypassUselessParam"
// (plain 0 .. 1, no effect). Process copies input 0 to output 0 and input 1 to output 1; input 2
// is ignored. Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/UnitModule.h"

#include <cstdint>
#include <string>

namespace Norvane::Processor {

class BypassedModule : public Norvane::dsp::UnitModule
{
public:
    static constexpr uint32_t kNumParams = 1;

    explicit BypassedModule(std::string name);

    void Init(float sampleRate, int blockSize) override;
    void Reset(bool full) override;
    bool UpdateParameters(Norvane::dsp::ProcessContext& context) override;
    bool Process(Norvane::dsp::ProcessContext& context) override;
};

} // namespace Norvane::Processor
