#include "GImageLoaderBMP.h"

GImageLoaderBMP::GImageLoaderBMP()
{
    m_encodeOptions.SetBool("EncodeAlpha", false);
}
