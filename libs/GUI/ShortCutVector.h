// The shortcuts a component answers besides its own.
#pragma once
#include "GVector.h"

#include <cstdint>

using ShortCutVector = GVector<uint16_t>;
