#include "GImageLoaderPCD.h"

GImageLoaderPCD::GImageLoaderPCD() = default;
