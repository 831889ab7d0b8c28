// FastTanh: an odd saturation curve close to tanh, equal to it at 0, 1 and 2 and tending to 1 for
// large x; a few multiplications and at most one division. The three pieces meet continuously at 1
// and 2. Real time.
#pragma once

namespace Norvane::dsp {

inline float FastTanh(float x) noexcept
{
    const float a = x < 0.0f ? -x : x;
    float y;
    if (a <= 1.0f)
        y = a - a * a * (0.10321397f * a + 0.13519187f);
    else if (a <= 2.0f)
        y = ((0.08575832f * a - 0.5605742f) * a + 1.2838478f) * a - 0.04743774f;
    else
        y = (a - 1.5091578f) / (a - 1.4908422f);
    return x < 0.0f ? -y : y;
}

} // namespace Norvane::dsp
