#include "GImageLoaderRAS.h"

GImageLoaderRAS::GImageLoaderRAS() = default;
