// Which driver the process has: the number changes whenever another driver is made or put in
// place, so that what was learnt from the one before can be told apart.
#pragma once
#include <cstdint>

namespace display
{

uint64_t DriverSerial();

} // namespace display
