/*
 * Draws part of a plug-in's pixel map to a Windows device context. The rectangle is clipped to the
 * map, each pixel is blended over a checkerboard by the product of the masks, its channels go
 * through the gamma tables, and the finished 32-bit block is sent to the device in one call.
 * PSDisplayPixels has the signature plug-ins call and takes its tables from the filter run in
 * progress; DisplayPixelMap does the work and uses the monitor tables when given none.
 */
#include "PSDisplayPixels.h"

#include "MonitorGammaTable.h"
#include "PSFilterHost.h"
#include "bitblt.h"
#include "windows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// A side of exactly 32768 still passes, which bounds the temporary block at 2^30 pixels of four
// bytes.
constexpr int32_t kMaxExtent = 1 << 15;

// The byte of a plane, or of a mask, at (row, column) of the map.
inline uint8_t ByteAt(const uint8_t* base, int32_t rowBytes, int32_t colBytes, int32_t row, int32_t col)
{
    // Widened before multiplying: row 30000 with 90000 bytes a row gives 2.7 billion, more than 32
    // bits signed can hold.
    return base[intptr_t(row) * rowBytes + intptr_t(col) * colBytes];
}

} // namespace

OSErr DisplayPixelMap(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                      void* platformContext, const unsigned char* gammaTables)
{
    if (!source || !srcRect || !source->baseAddr || !platformContext)
        return filterBadParameters;
    // Only what lies inside the map is drawn.
    const int32_t top = std::max(srcRect->top, source->bounds.top);
    const int32_t left = std::max(srcRect->left, source->bounds.left);
    const int32_t bottom = std::min(srcRect->bottom, source->bounds.bottom);
    const int32_t right = std::min(srcRect->right, source->bounds.right);
    // Nothing visible is a success, not an error, and the device is left untouched.
    if (bottom <= top || right <= left)
        return noErr;
    const int32_t width = right - left, height = bottom - top;
    if (width > kMaxExtent || height > kMaxExtent)
        return filterBadParameters;
    const unsigned char* gamma = gammaTables ? gammaTables : MonitorGammaTable.data();
    const auto* base = static_cast<const uint8_t*>(source->baseAddr);
    // The masks field is read only from version 1 on; an older map is drawn as fully covered.
    const PSPixelMask* masks = source->version >= 1 ? source->masks : nullptr;

    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
    {
        // Bytes are addressed from the corner of the bounds, so a map whose bounds start at row
        // 100 has its row 100 at offset 0.
        const int32_t row = top + y - source->bounds.top;
        for (int32_t x = 0; x < width; ++x)
        {
            const int32_t col = left + x - source->bounds.left;
            const uint8_t* p = base + intptr_t(row) * source->rowBytes + intptr_t(col) * source->colBytes;
            // planeBytes is the distance between channels: 1 for interleaved pixels, the size of a
            // whole plane for planar ones.
            int channel[3] = {p[0], p[1 * source->planeBytes], p[2 * source->planeBytes]};
            if (masks)
            {
                int coverage = 255;
                for (const PSPixelMask* mask = masks; mask; mask = mask->next)
                {
                    if (!mask->maskData)
                        continue;
                    int value = ByteAt(static_cast<const uint8_t*>(mask->maskData), mask->rowBytes,
                                       mask->colBytes, row, col);
                    if (mask->maskDescription == kInversePSMask)
                        value = 255 - value;
                    // Masks multiply: two of 128 give 128 * 128 / 255 = 64. A mask without data is
                    // skipped and so counts as full coverage.
                    coverage = coverage * value / 255;
                }
                // Squares are 8 pixels wide and counted in map coordinates plus the phase, so the
                // pattern lines up when neighbouring parts are drawn separately. With no phase,
                // columns 0 to 7 of row 0 are white and 8 to 15 grey.
                const int square =
                    ((top + y + source->maskPhaseRow) / 8 + (left + x + source->maskPhaseCol) / 8) & 1;
                const int k = square ? 136 : 255;
                for (int& c : channel)
                    c = (k * (255 - coverage) + coverage * c) / 255;
            }
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(gamma[channel[0]]) << 16 |
                                                            uint32_t(gamma[256 + channel[1]]) << 8 |
                                                            uint32_t(gamma[512 + channel[2]]);
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height marks the rows as running from top to bottom, the order they were filled
    // in; a positive one would show the picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The column goes first here, as Windows takes x before y, the reverse of this function's own
    // parameters.
    SetDIBitsToDevice(static_cast<HDC>(platformContext), dstCol, dstRow, DWORD(width), DWORD(height), 0, 0, 0,
                      UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    return noErr;
}

extern "C" OSErr PSDisplayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
                                 int32_t dstCol, void* platformContext)
{
    // Outside a run there is no current host, and the null passed on selects the monitor tables.
    PSFilterHost* host = PSFilterHost::Current();
    return DisplayPixelMap(source, srcRect, dstRow, dstCol, platformContext,
                           host ? host->GetJob().gammaTables : nullptr);
}
