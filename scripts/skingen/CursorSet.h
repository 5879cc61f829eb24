// The program's own mouse cursors, drawn as 32 x 32 ".cur" files (32-bit colour with alpha and
// the AND mask) into a resource folder's CURSOR type folder.
#pragma once
#include <string>
#include <vector>

namespace skingen
{

class CursorSet
{
  public:
    // Writes `<folder>/CURSOR/<name>.cur` for every name; throws for a name it cannot draw.
    static void Write(const std::string& folder, const std::vector<std::string>& names);
};

} // namespace skingen
