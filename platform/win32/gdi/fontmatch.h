// Finding the font file for a Windows face name: the faces the program names have fixed
// substitutes among the faces we ship; other names go through fontconfig, and a name that is not
// installed falls back to DejaVu Sans.
#pragma once
#include <string>
#include <string_view>

namespace win32
{

struct FontFile
{
    std::string path;
    int index = 0;       // face index inside the file
    std::string family;  // the family as the file names it
    bool bold = false;   // the file's own weight is semi-bold or heavier
    bool italic = false; // the file's own slant is italic or oblique
    bool fixedPitch = false;
};

// The family that stands in for a Windows face (case-insensitive), or "" when it has no fixed
// substitute.
std::string SubstituteFamily(std::string_view face);
// The least weight (FW_…) a face with a fixed substitute is drawn at ("Arial Black" is heavy by
// name); 0 when any weight goes.
int SubstituteMinWeight(std::string_view face);

// The installed file for the face at the weight (FW_…) and slant. An empty or unknown face gives
// DejaVu Sans, or DejaVu Sans Mono when fixedPitch asks for one. The caller holds the FreeType
// lock (fontconfig is called under the same lock). Results are cached.
FontFile MatchFontFile(std::string_view face, int weight, bool italic, bool fixedPitch);

} // namespace win32
