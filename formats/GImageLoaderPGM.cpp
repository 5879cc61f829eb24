/*
 * Sets the shared PNM code up for greymaps and hands it the target's stream when saving.
 */
#include "GImageLoaderPGM.h"

GImageLoaderPGM::GImageLoaderPGM() : GImageLoaderPNM(PnmGreymap)
{
    m_encodeOptions.SetBool("BinaryEncoding", true);
}

void GImageLoaderPGM::AddEncodingLimits(GImage&, GEncodingLimits& limits)
{
    // Appended, so limits already in the list stay.
    limits.push_back({GEncodingLimit::KindGreyOnly, 1});
}

unsigned char GImageLoaderPGM::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    return EncodePnm(target, image);
}
