/*
 * Runs the inherited JPEG reading, decoding and encoding over a GNVBStream wrapped around the
 * file's own stream, so no codec logic lives here and each call builds its own short-lived
 * wrapper.
 */
#include "GImageLoaderNVB.h"

#include "GImage.h"
#include "GNVBStream.h"

GImageLoaderNVB::GImageLoaderNVB()
{
    // Stored even though HasEncodeOptions answers false for this format.
    m_encodeOptions.SetInt("Quality", 95);
}

unsigned char GImageLoaderNVB::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    GNVBStream stream(source, GStream::AccessRead);
    // Tags the GImage may carry belong to no NVB file: their thumbnail offsets are not this file's.
    return ReadJpegHeader(stream, image, request, true, nullptr);
}

unsigned char GImageLoaderNVB::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GStream& source = sourceFile.Stream();
    GNVBStream stream(source, GStream::AccessRead);
    return DecodeJpeg(stream, image);
}

unsigned char GImageLoaderNVB::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    GNVBStream stream(target, GStream::AccessRead);
    return EncodeJpeg(stream, image);
}
