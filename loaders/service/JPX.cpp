/*
 * Asks the live bridge about one file's information and carries the result into a picture, a raw
 * buffer or a thumbnail. The buffer path wraps the pixels in a temporary picture, because the
 * bridge works on pictures, and the thumbnail path decodes a small preview and sends it through
 * the buffer path. HasInfo comes before each use of the bridge's apply call.
 */
#include "JPX.h"

#include "Bridge.h"
#include "Layer.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "Thumbnail.h"
#include "globalmem.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
unsigned char* NewGlobalBuffer(int64_t pixels)
{
    if (pixels <= 0)
        return nullptr;
    // GPTR gives zero-filled memory, so pixels that no later copy reaches stay zero.
    return static_cast<unsigned char*>(GlobalAlloc(GPTR, SIZE_T(pixels) * 4));
}

struct GlobalBufferFree
{
    void operator()(unsigned char* buffer) const { GlobalFree(buffer); }
};
using GlobalBuffer = std::unique_ptr<unsigned char, GlobalBufferFree>;
} // namespace

JPX::JPX(const GFileName& fileName, LoaderSrv& loader) : JPXRecord(fileName), m_loader(loader) {}

JPX::~JPX() = default;

bool JPX::HasInfo() const
{
    Bridge* bridge = Bridge::GetInstance();
    bool flag = false;
    return bridge && bridge->HasJpxInfo(GetFileName(), flag) && flag;
}

bool JPX::GetSize(GPoint& size) const
{
    Bridge* bridge = Bridge::GetInstance();
    return bridge && bridge->GetJpxSize(GetFileName(), size);
}

bool JPX::Apply(BV::Picture* picture)
{
    // HasInfo answers true only with a live bridge, which is why GetInstance is used below without
    // a null test.
    if (!HasInfo())
        return true;
    bool applied = false;
    const bool result = Bridge::GetInstance()->ApplyJpx(
        GetFileName(), m_loader.GetSettings().jpxImportDescription ? 1 : 0, picture, &applied);
    // Once set the flag stays set: a later call that applies nothing does not take it back.
    // LoaderSrv reads it when deciding about the sidecar file.
    m_applied = m_applied || applied;
    return result;
}

bool JPX::ApplyToBuffer(GPoint& size, unsigned char*& buffer) const
{
    if (!HasInfo())
        return true;
    if (!buffer || size.x <= 0 || size.y <= 0)
        return false;
    std::unique_ptr<BV::Picture> temporary;
    try
    {
        temporary = std::make_unique<BV::Picture>(size);
    }
    catch (...)
    {
        return false;
    }
    PixMapARGB32* pixels = temporary->GetLayer(0)->GetPixels();
    std::memcpy(pixels->GetBits(), buffer, size_t(size.x) * size.y * 4);
    const bool result = Bridge::GetInstance()->ApplyJpx(
        GetFileName(), m_loader.GetSettings().jpxImportDescription ? 1 : 0, temporary.get());
    const GPoint newSize = temporary->GetSize();
    // Only the pixel count matters here: 100 x 50 turned into 50 x 100 keeps the same 20000-byte
    // buffer.
    if (int64_t(newSize.x) * newSize.y != int64_t(size.x) * size.y)
    {
        GlobalFree(buffer);
        buffer = NewGlobalBuffer(int64_t(newSize.x) * newSize.y);
    }
    // Without a new buffer the size stays the old one and the pointer is null, so a caller has to
    // test the pointer as well as the answer.
    if (!buffer)
        return result;
    // Fetched again because a changed canvas can have other pixel memory than the pointer taken
    // before the call.
    pixels = temporary->GetLayer(0)->GetPixels();
    std::memcpy(buffer, pixels->GetBits(), size_t(newSize.x) * newSize.y * 4);
    size = newSize;
    return true;
}

bool JPX::ApplyToThumbnail(const GPoint& box, unsigned char* pixels, Thumbnail& record) const
{
    if (!m_loader.GetSettings().applyJPX || !pixels || box.x <= 0 || box.y <= 0)
        return false;
    JPX jpx(GetFileName(), m_loader);
    if (!jpx.HasInfo())
        return false;
    GPoint result(record.width, record.height);
    if (!jpx.GetSize(result))
        return false;
    // The factor comes from the size after applying but scales the file's own size. With a box of
    // 100 x 100, a file of 200 x 200 and a result of 400 x 200, it is 0.25: the preview is decoded
    // at 50 x 50.
    const double factor = std::min(double(box.y) / result.y, double(box.x) / result.x);
    const GPoint preview(int(record.width * factor), int(record.height * factor));
    if (preview.x <= 0 || preview.y <= 0)
        return false;
    GlobalBuffer decoded(NewGlobalBuffer(int64_t(preview.x) * preview.y));
    if (!decoded || !m_loader.ReadImageInfo(GetFileName(), record, true, preview, decoded.get()))
        return false;
    const GPoint decodedSize(record.previewWidth, record.previewHeight);
    unsigned char* copy = NewGlobalBuffer(int64_t(decodedSize.x) * decodedSize.y);
    if (!copy)
        return false;
    // The decoded rows are preview.x pixels apart; the copy packs them to the size really decoded,
    // as ApplyToBuffer expects.
    CopyPixels(copy, decodedSize, decoded.get(), preview);
    decoded.reset();
    GPoint size = decodedSize;
    const bool ok = jpx.ApplyToBuffer(size, copy);
    // Owned only from here, since ApplyToBuffer may free the block and put another in its place.
    GlobalBuffer owned(copy);
    if (!ok || !copy)
        return false;
    CopyPixels(pixels, box, copy, size);
    record.previewWidth = size.x;
    record.previewHeight = size.y;
    return true;
}

void JPX::CopyPixels(unsigned char* target, const GPoint& targetSize, const unsigned char* source,
                     const GPoint& sourceSize)
{
    if (!target || !source)
        return;
    const int width = std::min(targetSize.x, sourceSize.x);
    const int height = std::min(targetSize.y, sourceSize.y);
    if (width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y)
        std::memcpy(target + size_t(y) * targetSize.x * 4, source + size_t(y) * sourceSize.x * 4,
                    size_t(width) * 4);
}
