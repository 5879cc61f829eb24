// The components a form passes a shortcut to, by VCL shortcut code.
#pragma once
#include "GMap.h"

#include <cstdint>

class GcComponent;

using ShortCut2ComponentMap = GMap<uint16_t, GcComponent*>;
