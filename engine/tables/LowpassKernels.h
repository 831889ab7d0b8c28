// LowpassKernels: eight linear-phase equiripple low-pass kernels whose transition band is centred
// on 0.25/2^k cycles per sample (k = 0 … 7), each the half-band of the one before. Each vector holds
// one half of a symmetric kernel, centre tap first (element n is the tap n samples from the centre;
// the full kernel has 2·size - 1 taps). No engine code reads them.
//
// The taps are constants generated offline by the Parks–McClellan design in EquirippleDesign
// (LowpassKernelsData.cpp, see LowpassKernelDesign for the parameters and
// LowpassKernels_test.cpp for how to regenerate them); loading only copies them. Built at module
// load with the other tables, read-only afterwards.
#pragma once

#include "engine/tables/EquirippleDesign.h"
#include "engine/tables/ModuleTable.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace Norvane::dsp {

inline constexpr std::size_t LowpassKernelCount = 8;
// Elements of each half kernel.
inline constexpr std::array<std::size_t, LowpassKernelCount> LowpassKernelSizes = {51, 96, 186, 326, 601, 1251, 3001, 5001};

extern engine::ModuleTable<std::array<std::vector<float>, LowpassKernelCount>> LowpassKernels;

// The design of kernel k: 2·(size - 1) + 1 taps, passband to 0.225/2^k (weight 1), stopband from
// 0.275/2^k (weight 100), grid density 128.
EquirippleLowPassParams LowpassKernelDesign(std::size_t k);

namespace detail {
extern const std::span<const float> LowpassKernelData[LowpassKernelCount];
std::array<std::vector<float>, LowpassKernelCount> MakeLowpassKernels();
} // namespace detail

} // namespace Norvane::dsp
