/*
 * Ties the shared reader and writer to the pixmap kind, saving raw by default.
 */
#include "GImageLoaderPPM.h"

GImageLoaderPPM::GImageLoaderPPM() : GImageLoaderPNM(PnmPixmap)
{
    m_encodeOptions.SetBool("BinaryEncoding", true);
}

unsigned char GImageLoaderPPM::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    return EncodePnm(target, image);
}
