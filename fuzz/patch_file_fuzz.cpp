// Fuzz target of the render tool's patch-file reader: the bytes as a patch file. Refusals are
// UsageErrors; every accepted assignment has a name and a normalised value from 0 to 1.
#include "tools/kestrel-render/RenderOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        for (const auto& assignment : Norvane::render::ReadPatchStream(stream, "fuzz.patch"))
            if (assignment.mName.empty() || !(assignment.mValue >= 0.0f && assignment.mValue <= 1.0f))
                std::abort();
    }
    catch (const Norvane::render::UsageError&)
    {
    }
    return 0;
}
