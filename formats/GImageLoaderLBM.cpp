#include "GImageLoaderLBM.h"

GImageLoaderLBM::GImageLoaderLBM() = default;
