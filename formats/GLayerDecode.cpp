/*
 * Checks the first layer description and carries the row loop of a decode. A check has to pass
 * first, since Pixels and Stride take m_descs[0] as present. Rows then calls Begin once and Step
 * after each decoded row.
 */
#include "GLayerDecode.h"

#include "GImage.h"
#include "GProgressListener.h"

GLayerDecode::GLayerDecode(GImage& image, const GDecodeTargetCodes& codes)
    : m_descs(image.GetLayerDescs()), m_codes(codes), m_listener(image.GetProgressListener())
{
}

unsigned char GLayerDecode::CheckTarget() const
{
    if (m_descs.empty())
        return m_codes.noLayer;
    if (!m_descs[0].pixels)
        return m_codes.noBuffer;
    // LoaderOk here means the depth is not checked, so with the default codes a 24-bit description
    // passes.
    if (m_codes.wrongDepth != LoaderOk && m_descs[0].bitsPerPixel != 32)
        return m_codes.wrongDepth;
    return LoaderOk;
}

unsigned char GLayerDecode::CheckTarget(uint32_t width, uint32_t height) const
{
    // The size is compared only once a description is known to exist.
    if (const unsigned char result = CheckTarget(); result != LoaderOk)
        return result;
    if (m_descs[0].width != width || m_descs[0].height != height)
        return m_codes.wrongSize;
    return LoaderOk;
}

unsigned char* GLayerDecode::Pixels() const
{
    return m_descs[0].pixels;
}

size_t GLayerDecode::Stride() const
{
    return size_t(m_descs[0].width) * 4;
}

void GLayerDecode::Begin(uint32_t height) const
{
    if (m_listener)
        m_listener->progressBegin(int(height));
}

void GLayerDecode::Step(uint32_t index) const
{
    if (m_listener)
        m_listener->progressStep(int(index));
}
