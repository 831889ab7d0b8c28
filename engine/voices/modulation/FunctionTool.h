// FunctionTool<N, Channels>: a parameter-only module holding one breakpoint function of N point
// parameters, through which a modulation source can be reshaped (the MIDI remap curves hold six
// FunctionTool<4, 1>).
//
// Its 7 + 5N - 1 parameters (26 for N = 4) are exactly the point block of FunctionHelper. Its
// parameter update refreshes the point tables and the scale when any parameter changed; Process does
// nothing. The function itself is the point list set through SetPointData; EvaluateFunction writes the
// feedback parameters with SetPlainValue. The tables' last active point sits at 1.
//
// Threading and real time: as UnitModule.
#pragma once

#include "engine/dsp/UnitModule.h"
#include "engine/voices/modulation/FunctionHelper.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::dsp {

template <uint32_t N, uint32_t Channels>
class FunctionTool : public UnitModule, public FunctionHelper<N, FunctionTool<N, Channels>, 0, Channels>
{
    using Helper = FunctionHelper<N, FunctionTool<N, Channels>, 0, Channels>;

public:
    static constexpr uint32_t kNumParams = Helper::kNumPointParams;

    explicit FunctionTool(std::string name) : UnitModule(std::move(name), 0, 0, MakeParams()) {}

    void Init(float, int) override {}
    void Reset(bool) override {}
    bool UpdateParameters(ProcessContext&) override
    {
        if (IsAnyParamChanged())
            Helper::UpdatePoints();
        return true;
    }
    bool Process(ProcessContext&) override { return true; }

    /// The feedback parameters are written as plain values; nobody is told.
    void WriteFeedbackParam(uint32_t index, float plain) noexcept { SetPlainValue(index, plain); }

private:
    static std::vector<ModuleParam> MakeParams()
    {
        std::vector<ModuleParam> params;
        Helper::AppendPointParams(params);
        return params;
    }
};

} // namespace Norvane::dsp
