// The little picture of an edge profile that the bevel highlight's panel and the text effects
// dialog show on their edge shape button and in its menu: the profile's height over the distance
// from the edge, grey on white, the edge on the left.
#pragma once
#include <memory>

class TBitmap;

constexpr int kEdgeProfilePictureSize = 32;

// Profile 0..kEdgeProfileCount-1 (others are held to that range), kEdgeProfilePictureSize square.
std::unique_ptr<TBitmap> EdgeProfilePicture(int profile);
