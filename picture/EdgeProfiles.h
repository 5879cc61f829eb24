// The height profiles of a lit edge, shared by text reliefs and the bevel highlight: from the
// edge (entry 0) inwards to the width of the lit edge and beyond (entry 31). Profile 0 is a straight
// slope, the others rounded, stepped and hollow shapes.
#pragma once

constexpr int kEdgeProfileCount = 7;
constexpr int kEdgeProfileLength = 32;

extern const unsigned char kEdgeProfiles[kEdgeProfileCount][kEdgeProfileLength];
