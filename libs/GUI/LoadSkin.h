// Reading one skin from its descriptor file and the image the descriptor names (relative to the
// descriptor's folder). A descriptor that is missing, broken, nested too deeply or no regular file
// (a pipe, a device), and an image that is not named, cannot be opened or is no regular file,
// raise GExSkinFile naming the file and saying what is wrong; an image that cannot be decoded (or no
// image source, GImageSource) gives an empty skin. The caller owns the result.
#pragma once
#include "GString.h"

#include <functional>

class GFormSkin;
class GSkin;

GSkin* LoadSkin(const GString& descriptorFileName);
GFormSkin* LoadFormSkin(const GString& descriptorFileName);
// The reading and checking of LoadSkin now, with its errors; the decoding of the image (the costly
// part) when the result is called, through the image source of now. For skins that no window
// shows at start. Each call makes a new skin the caller owns.
std::function<GSkin*()> PrepareSkin(const GString& descriptorFileName);
