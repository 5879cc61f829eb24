#include "GImageLoaderICO.h"

GImageLoaderICO::GImageLoaderICO() = default;
