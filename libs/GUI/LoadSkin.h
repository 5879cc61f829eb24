// Reading one skin from its descriptor file and the image the descriptor names (relative to the
// descriptor's folder). A descriptor that is missing or broken, and an image that is not named or
// cannot be opened, raise GExSkinFile naming the file; an image that cannot be decoded gives an
// empty skin. The caller owns the result.
#pragma once
#include "GString.h"

class GFormSkin;
class GSkin;

GSkin* LoadSkin(const GString& descriptorFileName);
GFormSkin* LoadFormSkin(const GString& descriptorFileName);
