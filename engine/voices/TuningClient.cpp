#include "engine/voices/TuningClient.h"

namespace Norvane::engine {

bool TuningClient::ShouldFilterNote(uint8_t, uint8_t) const noexcept
{
    return false;
}

float TuningClient::GetRetuningSemitones(uint8_t, uint8_t) const noexcept
{
    return 0.0f;
}

} // namespace Norvane::engine
