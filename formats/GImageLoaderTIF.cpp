#include "GImageLoaderTIF.h"

GImageLoaderTIF::GImageLoaderTIF()
{
    m_encodeOptions.SetInt("Compression", 0);
}
