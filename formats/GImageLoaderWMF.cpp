#include "GImageLoaderWMF.h"

GImageLoaderWMF::GImageLoaderWMF() = default;
