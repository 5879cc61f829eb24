#include "GImageLoaderTGA.h"

GImageLoaderTGA::GImageLoaderTGA()
{
    m_encodeOptions.SetInt("Compression", 0);
}
