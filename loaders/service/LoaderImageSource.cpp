/*
 * Has the loader service decode a stream or file into a picture and passes on the pixels of its
 * first layer, either copied into a bitmap or lent to a callback. All three entry points go
 * through the same test of that layer, so a failed decode and an unsuitable picture both end in an
 * empty answer.
 */
#include "LoaderImageSource.h"

#include "GBitmap.h"
#include "GImageLoaderJPG.h"
#include "Layer.h"
#include "LoaderService.h"
#include "Picture.h"
#include "PixMapARGB32.h"

#include <cstring>

std::unique_ptr<GBitmap> LoaderImageSource::DecodeJpeg(GStream& stream)
{
    BV::Picture* decoded = nullptr;
    const unsigned char result = m_loader.LoadFromStream(stream, ImageFormatJPG, decoded);
    // Takes ownership before the result is looked at, so the picture is freed on every way out.
    const std::unique_ptr<BV::Picture> picture(decoded);
    return result == 0 && picture ? FirstLayerOf(*picture) : nullptr;
}

std::unique_ptr<GBitmap> LoaderImageSource::LoadFile(const GFileName& fileName)
{
    BV::Picture* loaded = nullptr;
    // Kind 0 makes a plain picture; no progress is shown and no decode options are passed.
    const unsigned char result = m_loader.Load(fileName, loaded, 0, false, false, nullptr);
    const std::unique_ptr<BV::Picture> picture(loaded);
    return result == 0 && picture ? FirstLayerOf(*picture) : nullptr;
}

bool LoaderImageSource::UseJpeg(GStream& stream, const SheetUse& use)
{
    BV::Picture* decoded = nullptr;
    const unsigned char result = m_loader.LoadFromStream(stream, ImageFormatJPG, decoded);
    const std::unique_ptr<BV::Picture> picture(decoded);
    const PixMapARGB32* pixels = result == 0 && picture ? WholeFirstLayer(*picture) : nullptr;
    if (!pixels)
        return false;
    // The pixels belong to the picture, which is freed on return: the callback must not keep the
    // pointer.
    use(pixels->GetBits(), picture->GetWidth(), picture->GetHeight());
    return true;
}

const PixMapARGB32* LoaderImageSource::WholeFirstLayer(const BV::Picture& picture)
{
    if (picture.GetLayerCount() < 1 || picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return nullptr;
    const BV::Layer* layer = picture.GetLayer(0);
    const PixMapARGB32* pixels = layer ? layer->GetPixels() : nullptr;
    // The sizes must match exactly, because the callers take the picture's width as the row length
    // and its height as the row count.
    if (!pixels || !pixels->GetBits() || pixels->GetWidth() != picture.GetWidth() ||
        pixels->GetHeight() != picture.GetHeight())
        return nullptr;
    return pixels;
}

std::unique_ptr<GBitmap> LoaderImageSource::FirstLayerOf(const BV::Picture& picture)
{
    const PixMapARGB32* pixels = WholeFirstLayer(picture);
    if (!pixels)
        return nullptr;
    // Both keep blue, green, red, alpha rows of the width, top row first: the pixels copy as they are.
    auto bitmap = std::make_unique<GBitmap>(picture.GetWidth(), picture.GetHeight());
    std::memcpy(bitmap->GetPixels(), pixels->GetBits(),
                static_cast<size_t>(picture.GetWidth()) * picture.GetHeight() * 4);
    return bitmap;
}
