#include "GImageLoaderPNG.h"

GImageLoaderPNG::GImageLoaderPNG()
{
    m_encodeOptions.SetInt("CompressionLevel", -1);
    m_encodeOptions.SetBool("EncodeAlpha", true);
}
