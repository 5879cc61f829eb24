#include "GImageLoaderPPM.h"

GImageLoaderPPM::GImageLoaderPPM() : GImageLoaderPNM(PnmPixmap)
{
    m_encodeOptions.SetBool("BinaryEncoding", true);
}

unsigned char GImageLoaderPPM::Encode(GStream& target, GImage& image)
{
    return EncodePnm(target, image);
}
