// The effect browser's sample picture: a small landscape drawn from shapes, with sky, sun,
// hills, a lake, a house and flowers, so that every effect has edges, gradients, colours and
// texture to show on.
#pragma once
#include <cstdint>
#include <vector>

namespace effectthumbs
{

// width x height pixels, 4 bytes each (blue, green, red, alpha 255), rows from the top; the same
// pixels on every build.
std::vector<uint8_t> DrawSamplePicture(int width, int height);

} // namespace effectthumbs
