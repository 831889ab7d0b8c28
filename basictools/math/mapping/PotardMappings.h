// Every curve class of the mapping tools, for code that builds or inspects curves directly.
// Parameters normally go through `PotardMappingHolder` (PotardMappingHolder.h) and the factories
// (PotardMappingFactory.h) instead.
#pragma once

#include "basictools/math/mapping/BasicPotardMappings.h"
#include "basictools/math/mapping/ExponentialPotardMappings.h"
#include "basictools/math/mapping/HarmonicMapping.h"
#include "basictools/math/mapping/IPotardMapping.h"
#include "basictools/math/mapping/InversePotardMapping.h"
#include "basictools/math/mapping/PiecewiseLinearPotardMapping.h"
#include "basictools/math/mapping/PowerPotardMappings.h"
#include "basictools/math/mapping/SemiToneToFreqMapping.h"
#include "basictools/math/mapping/TablePotardMapping.h"
#include "basictools/math/mapping/TimeMappings.h"
#include "basictools/math/mapping/VuMeterMapping.h"
