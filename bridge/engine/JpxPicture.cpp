/*
 * Holds a picture as rows from the top without padding, three bytes per pixel in blue, green, red
 * order, and converts from and to bottom-up padded blocks. ReadDib24 comes first, then Apply edits
 * the copy, and WriteDib24 stores it. Steps that change the sides build a second buffer and swap
 * it in, because Pixel has to address the old layout until the copying is done.
 */
#include "JpxPicture.h"

#include "Dib24Layout.h"

#include <algorithm>
#include <cstring>
#include <new>

bool JpxPicture::ReadDib24(const void* bits, int32_t width, int32_t height)
{
    uint64_t bytes = 0;
    if (!bits || !dib24::BlockSize(width, height, &bytes))
        return false;
    try
    {
        m_pixels.assign(size_t(width) * size_t(height) * 3, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_width = width;
    m_height = height;
    const size_t stride = size_t(dib24::Stride(width));
    const auto* src = static_cast<const uint8_t*>(bits);
    // With height 2 and width 5, row 0 is read from byte 16 and row 1 from byte 0.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(Pixel(0, y), src + size_t(height - 1 - y) * stride, size_t(width) * 3);
    return true;
}

// The block must hold Stride(m_width) times m_height bytes. Padding is written as zeros, one byte
// per row at width 5.
void JpxPicture::WriteDib24(void* bits) const
{
    const size_t stride = size_t(dib24::Stride(m_width));
    const size_t row = size_t(m_width) * 3;
    auto* dst = static_cast<uint8_t*>(bits);
    for (int32_t y = 0; y < m_height; ++y)
    {
        uint8_t* d = dst + size_t(m_height - 1 - y) * stride;
        std::memcpy(d, m_pixels.data() + size_t(y) * row, row);
        std::memset(d + row, 0, stride - row);
    }
}

// The order decides the result: the crop is taken in source coordinates, mirroring precedes the
// turn, and the frame follows the final edges. A crop that does not fit is skipped and is no
// failure.
bool JpxPicture::Apply(const JpxSidecar& sidecar, uint8_t option)
{
    if (sidecar.CropFits(m_width, m_height) && !Crop(sidecar.GetCrop()))
        return false;
    if (sidecar.MirrorHorizontal())
        MirrorHorizontal();
    if (sidecar.MirrorVertical())
        MirrorVertical();
    if (!Rotate(sidecar.Rotation()))
        return false;
    if (option == 1)
        Frame(sidecar.FrameWidth(), sidecar.FrameColour());
    return true;
}

bool JpxPicture::Crop(const JpxSidecar::Crop& crop)
{
    // Right and bottom are exclusive: left 1 and right 4 keep columns 1 to 3. The rectangle is not
    // checked here, so CropFits must have accepted it.
    const int32_t width = crop.right - crop.left, height = crop.bottom - crop.top;
    std::vector<uint8_t> pixels;
    try
    {
        pixels.resize(size_t(width) * size_t(height) * 3);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(width) * 3, Pixel(crop.left, crop.top + y),
                    size_t(width) * 3);
    m_pixels.swap(pixels);
    m_width = width;
    m_height = height;
    return true;
}

void JpxPicture::MirrorHorizontal()
{
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width / 2; ++x)
            std::swap_ranges(Pixel(x, y), Pixel(x, y) + 3, Pixel(m_width - 1 - x, y));
}

void JpxPicture::MirrorVertical()
{
    const size_t row = size_t(m_width) * 3;
    for (int32_t y = 0; y < m_height / 2; ++y)
        std::swap_ranges(Pixel(0, y), Pixel(0, y) + row, Pixel(0, m_height - 1 - y));
}

bool JpxPicture::Rotate(int32_t degrees)
{
    if (degrees == 0)
        return true;
    // A quarter turn makes a 3 x 2 picture 2 x 3. Its pixel 0, 0 lands at 1, 0 for 90 degrees and
    // at 0, 2 for 270.
    const bool swapSides = degrees == 90 || degrees == 270;
    const int32_t width = swapSides ? m_height : m_width, height = swapSides ? m_width : m_height;
    std::vector<uint8_t> pixels;
    try
    {
        pixels.resize(m_pixels.size());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
        {
            // Where the source pixel lands after the clockwise turn.
            int32_t tx = x, ty = y;
            if (degrees == 90)
            {
                tx = m_height - 1 - y;
                ty = x;
            }
            else if (degrees == 180)
            {
                tx = m_width - 1 - x;
                ty = m_height - 1 - y;
            }
            else if (degrees == 270)
            {
                tx = y;
                ty = m_width - 1 - x;
            }
            std::memcpy(pixels.data() + (size_t(ty) * size_t(width) + size_t(tx)) * 3, Pixel(x, y), 3);
        }
    m_pixels.swap(pixels);
    m_width = width;
    m_height = height;
    return true;
}

void JpxPicture::Frame(int32_t width, uint32_t colour)
{
    if (width <= 0)
        return;
    // The lowest byte is blue: 0x112233 becomes 0x33, 0x22, 0x11.
    const uint8_t bgr[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
        {
            // The frame covers existing pixels, so the size stays. At width 1 on a 5 x 4 picture
            // it takes columns 0 and 4 and rows 0 and 3.
            bool edge = x < width || y < width || x >= m_width - width || y >= m_height - width;
            if (edge)
                std::memcpy(Pixel(x, y), bgr, 3);
        }
}
