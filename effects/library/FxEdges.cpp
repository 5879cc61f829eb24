#include "FxEdges.h"

#include "GParamSet.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxEdgesDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
const int kNameId = 49626;
const int kHorizontalId = 49582;
const int kVerticalId = 50144;
const int kIntensityId = 49608;
const int kContourId = 49646;

// a[i] = min(a[i], b[i]) for n bytes; sixteen at a time where the processor has the instruction.
void MinBytes(unsigned char* a, const unsigned char* b, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), _mm_min_epu8(x, y));
    }
#endif
    for (; i < n; ++i)
        a[i] = std::min(a[i], b[i]);
}

// The descriptor table starts from the thinnest edges at the neutral intensity.
const EffectParam kParams[] = {
    EffectParam::Int<&FxEdges::X>("X", 0, FxEdges::kMaxRadius, 3)
        .Label(kHorizontalId)
        .Described(0, FxEdges::kMaxRadius, 1),
    EffectParam::Int<&FxEdges::Y>("Y", 0, FxEdges::kMaxRadius, 3)
        .Label(kVerticalId)
        .Described(0, FxEdges::kMaxRadius, 1),
    EffectParam::Int<&FxEdges::Intensity>("Intensity", 0, 100, 80).Label(kIntensityId).Described(0, 100, 50),
    EffectParam::Bool<&FxEdges::Contour>("Contour", false).Label(kContourId),
};
const EffectInfo kInfo{kEffectIdEdges, "Edges", 6000, kNameId, kParams};
} // namespace

Effect* FxEdges::Create()
{
    return new (std::nothrow) FxEdges();
}

const EffectInfo* FxEdges::GetInfo() const
{
    return &kInfo;
}

void FxEdges::FillToneTable(int intensity, unsigned char table[256])
{
    const double e = 1.0 / (1.5 - (100 - intensity) * 0.01);
    for (int i = 0; i < 256; ++i)
        table[i] = (unsigned char)std::clamp(int(std::pow(i / 255.0, e) * 255.0), 0, 255);
}

InternEffectPanel* FxEdges::CreatePanel()
{
    return new (std::nothrow) TFxEdgesDlg(this);
}

int FxEdges::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask)
{
    // Read once and kept in range: the panel may change the members while a preview renders.
    const int rx = std::clamp(X, 0, kMaxRadius), ry = std::clamp(Y, 0, kMaxRadius);
    unsigned char table[256];
    FillToneTable(std::clamp(Intensity, 0, 100), table);
    if (Contour)
        for (unsigned char& t : table)
            t = (unsigned char)(255 - t);

    const int width = destination.GetWidth(), height = destination.GetHeight();
    if (rect.right <= rect.left || rect.bottom <= rect.top || width <= 0 || height <= 0)
        return kEffectDone;
    const int rectWidth = rect.right - rect.left;
    // Per row: the minimum of each byte of the columns left - X .. right - 1 + X over the window's
    // rows (columns outside the picture repeat the edge ones, which leaves every minimum as the
    // clamped window has it), then each pixel's minimum over its window's columns.
    const int c0 = std::max(rect.left - rx, 0), c1 = std::min(rect.right - 1 + rx, width - 1);
    const int columns = c1 - c0 + 1;
    const int padded = rectWidth + 2 * rx;
    std::vector<unsigned char> columnMin, extended, windowMin;
    try
    {
        columnMin.resize(size_t(columns) * 4);
        extended.resize(size_t(padded) * 4);
        windowMin.resize(size_t(rectWidth) * 4);
    }
    catch (const std::bad_alloc&)
    {
        return kEffectFailed;
    }
    // The ARGB words as bytes: the same byte of every pixel lies 4 apart whatever the byte order.
    const unsigned char* sb = source.GetBits();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(sb);
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    const size_t stride = size_t(width) * 4;
    // Larger windows cost more per pixel, so they report progress from smaller rectangles.
    const long long area = (long long)rectWidth * (rect.bottom - rect.top);
    if (area > kProgressArea / ((ry + 1) / 5 + 1))
        ProgressBegin(unsigned(rect.bottom - rect.top));
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const int r0 = std::max(y - ry, 0), r1 = std::min(y + ry, height - 1);
        unsigned char* cm = columnMin.data();
        const size_t bytes = size_t(columns) * 4;
        std::memcpy(cm, sb + size_t(r0) * stride + size_t(c0) * 4, bytes);
        for (int r = r0 + 1; r <= r1; ++r)
            MinBytes(cm, sb + size_t(r) * stride + size_t(c0) * 4, bytes);
        // The columns' minima with the first and last repeated where the window leaves the picture.
        unsigned char* ext = extended.data();
        const int before = c0 - (rect.left - rx);
        for (int i = 0; i < before; ++i)
            std::memcpy(ext + size_t(i) * 4, cm, 4);
        std::memcpy(ext + size_t(before) * 4, cm, bytes);
        for (int i = before + columns; i < padded; ++i)
            std::memcpy(ext + size_t(i) * 4, cm + bytes - 4, 4);
        unsigned char* wm = windowMin.data();
        const size_t out = size_t(rectWidth) * 4;
        std::memcpy(wm, ext, out);
        for (int dx = 1; dx <= 2 * rx; ++dx)
            MinBytes(wm, ext + size_t(dx) * 4, out);
        const size_t rowStart = size_t(y) * size_t(width);
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = rowStart + size_t(x);
            const uint32_t c = s[i];
            uint32_t colour = c;
            if (!m || m[i])
            {
                uint32_t low;
                std::memcpy(&low, wm + size_t(x - rect.left) * 4, 4);
                colour = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    colour |= uint32_t(table[(c >> shift & 0xFF) - (low >> shift & 0xFF)]) << shift;
            }
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
