/*
 * Saves surfaces to PNG files and loads them back through libpng's simplified API, which converts
 * between the file's format and 32-bit BGRA. Both directions use one png_image as the control
 * block: it is zeroed, given its version, and released on the paths that still own libpng state.
 * Loading builds the picture in a local surface and hands it over only when complete.
 */
#include "Png.h"

#include <png.h>

#include <cstring>
#include <new>
#include <vector>

namespace display
{
namespace
{

// Bounds the allocation a file's header can ask for: 16384 x 16384 pixels of 4 bytes is 1 GiB.
constexpr png_uint_32 kMaxSide = 16384;

} // namespace

bool SavePng(const raster::Surface& surface, const std::string& path, PngAlpha alpha)
{
    if (surface.IsEmpty() || surface.stride < surface.width)
        return false;
    // Surfaces are 0xAARRGGBB in native order, that is B, G, R, A bytes: libpng's BGRA format.
    const void* rows = surface.pixels;
    int stride = surface.stride;
    std::vector<uint32_t> opaque;
    // The surface is const, so the alpha is forced in a packed copy whose stride is the width;
    // padding at the end of the source rows is dropped.
    if (alpha == PngAlpha::Opaque)
    {
        try
        {
            opaque.resize(static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height));
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        for (int y = 0; y < surface.height; ++y)
        {
            const uint32_t* src = surface.Row(y);
            uint32_t* dst = opaque.data() + static_cast<size_t>(y) * surface.width;
            for (int x = 0; x < surface.width; ++x)
                dst[x] = src[x] | 0xFF000000u;
        }
        rows = opaque.data();
        stride = surface.width;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width);
    image.height = static_cast<png_uint_32>(surface.height);
    image.format = PNG_FORMAT_BGRA;
    // Strides count pixels, while libpng wants bytes here, hence the 4. The 0 means no conversion
    // to 8 bits, as the data already is.
    int ok = png_image_write_to_file(&image, path.c_str(), 0, rows, stride * 4, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool LoadPng(const std::string& path, raster::OwnedSurface& out)
{
    out.Resize(0, 0);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
    {
        png_image_free(&image);
        return false;
    }
    // Set after the header is read, since the read fills in the file's own format; changing it
    // asks libpng to convert.
    image.format = PNG_FORMAT_BGRA;
    raster::OwnedSurface pixels;
    try
    {
        pixels.Resize(static_cast<int>(image.width), static_cast<int>(image.height));
    }
    catch (const std::bad_alloc&)
    {
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, pixels.pixels, pixels.stride * 4, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    out = std::move(pixels);
    return true;
}

} // namespace display
