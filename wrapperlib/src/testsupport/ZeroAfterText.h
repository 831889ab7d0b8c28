// ZeroAfterText: whether a fixed-size text field of a VST3 info struct (PFactoryInfo,
// PClassInfo2, PClassInfoW...) holds only zeros after its terminating zero, so a host copying
// the whole field sees no leftover bytes. Test support only; never linked into a module.
#pragma once

#include <cstddef>

namespace Norvane::testing {

template <size_t N, typename Char>
bool ZeroAfterText(const Char (&field)[N])
{
    size_t i = 0;
    while (i < N && field[i] != 0)
        ++i;
    for (; i < N; ++i)
        if (field[i] != 0)
            return false;
    return true;
}

} // namespace Norvane::testing
