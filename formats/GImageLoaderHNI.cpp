#include "GImageLoaderHNI.h"

GImageLoaderHNI::GImageLoaderHNI() = default;
