// The menu items a form clicks for a shortcut, by VCL shortcut code.
#pragma once
#include "GMap.h"

#include <cstdint>

class TMenuItem;

using TMenuItemMap = GMap<uint16_t, TMenuItem*>;
