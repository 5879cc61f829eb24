#include "Clipboard.h"

#include "GClipboardFormat.h"
#include "windows.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

// The first two little-endian 32-bit values of a block, when it holds them.
bool ReadTwoInts(HGLOBAL block, size_t offset, int32_t& a, int32_t& b)
{
    if (!block || GlobalSize(block) < offset + 8)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    if (!bytes)
        return false;
    std::memcpy(&a, bytes + offset, 4);
    std::memcpy(&b, bytes + offset + 4, 4);
    GlobalUnlock(block);
    return true;
}

} // namespace

GPoint Clipboard::GetContentSize()
{
    if (!OpenClipboard(nullptr))
        return GPoint(0, 0);
    GPoint size(0, 0);
    int32_t w = 0, h = 0;
    const unsigned int layerFormat = GetClipboardFormatId(1);
    if (layerFormat && IsClipboardFormatAvailable(layerFormat))
    {
        // The layer block starts with its width and height.
        if (ReadTwoInts(GetClipboardData(layerFormat), 0, w, h))
            size = GPoint(w, h);
    }
    else if (IsClipboardFormatAvailable(CF_DIB))
    {
        // The bitmap header's width and height follow its 4-byte size; rows may run upwards.
        if (ReadTwoInts(GetClipboardData(CF_DIB), 4, w, h))
            size = GPoint(w, h == INT32_MIN ? 0 : std::abs(h));
    }
    CloseClipboard();
    return size;
}

bool Clipboard::IsEmpty()
{
    const GPoint size = GetContentSize();
    return int64_t(size.x) * size.y == 0;
}
