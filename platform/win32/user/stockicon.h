// The pictures of the system's stock icons (IDI_APPLICATION, IDI_HAND, ...), drawn at any size.
#pragma once
#include <cstdint>
#include <vector>

namespace win32
{
// Draws the stock icon of that resource id as side x side straight-alpha BGRA pixels, rows top
// first; false for an id that names no stock icon.
bool DrawStockIcon(int id, int side, std::vector<std::uint32_t>& pixels);
} // namespace win32
