// A cursor id: above 0 a cursor resource registered by name, 0 down to -14 a system cursor.
#pragma once
#include <cstdint>

using GMouseCursorIcon = int8_t;
