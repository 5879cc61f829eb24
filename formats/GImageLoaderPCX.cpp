#include "GImageLoaderPCX.h"

GImageLoaderPCX::GImageLoaderPCX() = default;
