// Forwards to the engine's fast math; include "engine/dsp/FastMath.h" instead.
#pragma once
#include "engine/dsp/FastMath.h"
