#include "GImageLoaderPBM.h"

GImageLoaderPBM::GImageLoaderPBM() = default;
