#include "engine/tables/ConstantVectors.h"

namespace Norvane::dsp {

engine::ModuleTable<std::vector<float>> FloatVectorsWithoutReader[FloatVectorsWithoutReaderCount];
engine::ModuleTable<std::vector<int32_t>> IntegerVectorWithoutReader;

namespace detail {

namespace {
constexpr float QuarterToFortyEight[] = {0.25f, 0.5f, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                         12,    13,   14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                         25,    26,   27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
                                         38,    39,   40, 41, 42, 43, 44, 45, 46, 47, 48};
constexpr float TwelveSignedFirst[] = {0, 3, -2, 2, 4, -5, 1, 1, -1, 6, -6, 4.5f};
constexpr float TwelveSignedSecond[] = {0, 1, -3, 4, 6, -2, 1, 1, -2, 7, -8, 4.5f};
constexpr float ThirteenPositiveFirst[] = {1, 1.3f, 3, 0.375f, 2.4f, 0.475f, 0.4f, 2.6f, 3.6f, 0.3f, 2.2f, 0.45f, 1.1f};
constexpr float ThirteenPositiveSecond[] = {1,     0.8f, 2.8f, 0.275f, 2.5f, 0.565f, 0.34f,
                                            2.9f,  3.1f, 0.43f, 2.4f,  0.65f, 1.15f};
constexpr float SixZeros[] = {0, 0, 0, 0, 0, 0};
constexpr float SixOnes[] = {1, 1, 1, 1, 1, 1};
constexpr float PowersOfTwoUpToOne[] = {0.015625f, 0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f, 1};
constexpr float PowersOfTwoDownFromTwo[] = {2,         1,       0.5f,      0.25f,      0.125f,
                                            0.0625f,   0.03125f, 0.015625f, 0.0078125f, 0.00390625f};
constexpr float PowersOfTwoUpToFour[] = {0.0625f, 0.125f, 0.25f, 0.5f, 1, 2, 4};
constexpr float EightValues[] = {0, 791, 636, 580, 452, 306, 202, 105};
constexpr float ThreeNegative[] = {-18, -14, -8};
constexpr int32_t TenIntegers[] = {3, 4, 6, 8, 12, 16, 32, 64, 128, 256};
} // namespace

constinit const std::span<const float> FloatVectorWithoutReaderData[FloatVectorsWithoutReaderCount] = {
    std::span<const float>{QuarterToFortyEight},   std::span<const float>{TwelveSignedFirst},
    std::span<const float>{TwelveSignedSecond},    std::span<const float>{ThirteenPositiveFirst},
    std::span<const float>{ThirteenPositiveSecond}, std::span<const float>{SixZeros},
    std::span<const float>{SixOnes},               std::span<const float>{PowersOfTwoUpToOne},
    std::span<const float>{PowersOfTwoDownFromTwo}, std::span<const float>{PowersOfTwoUpToFour},
    std::span<const float>{EightValues},           std::span<const float>{ThreeNegative}};
constinit const std::span<const int32_t> IntegerVectorWithoutReaderData{TenIntegers};

} // namespace detail

} // namespace Norvane::dsp
