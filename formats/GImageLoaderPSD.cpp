#include "GImageLoaderPSD.h"

GImageLoaderPSD::GImageLoaderPSD()
{
    m_encodeOptions.SetInt("Compression", 0);
}
