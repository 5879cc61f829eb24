#include "GImageLoaderGIF.h"

GImageLoaderGIF::GImageLoaderGIF()
{
    m_encodeOptions.SetInt("Compression", 1);
}
