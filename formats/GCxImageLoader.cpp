/*
 * Moves pictures between a GImage and the imaging kit's CxImage. ReadHeader has the kit read the
 * file and leaves the kit image in the GImage as loader state, where Decode picks it up, so Decode
 * needs an earlier ReadHeader on the same GImage. Both hand the image to CxImageToPixels, which
 * fills a full-size buffer or a scaled preview. Saving runs the other way: Encode builds a fresh
 * kit image through MakeKitImage and writes it out.
 */
#include "GCxImageLoader.h"

#include "CxImage.h"
#include "GCxImageState.h"
#include "GImage.h"
#include "GLayerDecode.h"
#include "GProgressListener.h"
#include "GStreamReader.h"
#include "Resample.h"
#include "windows.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
// A palette picture without an alpha plane as drawing shows it over black: every index through a
// table straight into the rows, the palette colour, black for the transparent index. A GIF
// picture is decoded from its file into the rows.
unsigned char ExpandPalettePicture(const CxImage& kit, unsigned char* destination,
                                   GProgressListener* listener)
{
    const uint32_t width = kit.GetWidth(), height = kit.GetHeight();
    const uint32_t colours = kit.GetNumColors();
    const RGBQUAD* palette = kit.GetPalette();
    uint32_t table[256] = {};
    // Each entry is one finished pixel with alpha in the top byte: red 255, green 128, blue 0
    // becomes 0xffff8000. The limit of 256 keeps the writes inside the table whatever colour count
    // the kit reports.
    for (uint32_t i = 0; i < colours && i < 256; ++i)
        table[i] = 0xff000000u | uint32_t(palette[i].rgbRed) << 16 | uint32_t(palette[i].rgbGreen) << 8 |
                   palette[i].rgbBlue;
    const long transparent = kit.GetTransIndex();
    // A negative index, or one past the palette, leaves the table unchanged.
    if (transparent >= 0 && transparent < long(colours))
        table[transparent] = 0xff000000u;
    if (listener)
        listener->progressBegin(int(height));
    const bool ok = kit.CopyIndexedRows(reinterpret_cast<uint32_t*>(destination), width, table,
                                        [&](uint32_t row)
                                        {
                                            if (listener)
                                                listener->progressStep(int(row));
                                        });
    return ok ? LoaderOk : LoaderWrongFormat;
}
} // namespace

unsigned char CxImageToPixels(const CxImage& kit, unsigned char* destination, GPreviewRequest* request,
                              GProgressListener* listener)
{
    const uint32_t width = kit.GetWidth(), height = kit.GetHeight();
    if (!kit.IsValid() || (!destination && !request))
        return LoaderNoMemory;
    // A preview of a palette picture takes the drawing path below too, because the scaling reads
    // four-byte pixels from one full-size picture.
    if (!request && kit.GetBpp() <= 8 && !kit.AlphaIsValid())
        return ExpandPalettePicture(kit, destination, listener);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = LONG(width);
    // The negative height puts the top row first, as destination has it, and 32-bit rows need no
    // padding, so row y starts at y * width * 4 in both buffers.
    bmi.bmiHeader.biHeight = -LONG(height);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = section ? CreateCompatibleDC(nullptr) : nullptr;
    if (!section || !bits || !dc)
    {
        if (section)
            DeleteObject(section);
        return LoaderNoMemory;
    }
    // The former bitmap is kept because the section must be selected out of dc again before it can
    // be deleted.
    HGDIOBJ old = SelectObject(dc, section);
    kit.Draw(dc, 0, 0);
    // GDI may hold drawing calls back in a batch; the flush completes them before the pixels are
    // read straight from memory.
    GdiFlush();
    const unsigned char* pixels = static_cast<const unsigned char*>(bits);
    unsigned char result = LoaderOk;
    // A GIF picture whose data turns out damaged when it is first drawn is no picture.
    if (!kit.IsValid())
        result = LoaderWrongFormat;
    else if (!request)
    {
        if (listener)
            listener->progressBegin(int(height));
        const size_t rowBytes = size_t(width) * 4;
        for (uint32_t y = 0; y < height; ++y)
        {
            unsigned char* row = destination + y * rowBytes;
            memcpy(row, pixels + y * rowBytes, rowBytes);
            for (size_t x = 0; x < width; ++x)
                row[x * 4 + 3] = 255;
            if (listener)
                listener->progressStep(int(y));
        }
    }
    else
    {
        // Settles request->width and height, on which the buffer size and the scaling below
        // depend.
        FitPreviewBox(width, height, *request);
        const uint32_t pw = request->width, ph = request->height;
        std::unique_ptr<unsigned char[]> scaled(new (std::nothrow) unsigned char[size_t(pw) * ph * 4]);
        if (!scaled || !request->pixels ||
            !ResampleImage(pixels, scaled.get(), int(pw), int(ph), int(width), int(height), 4, 1, nullptr))
            result = LoaderNoMemory;
        else
            for (uint32_t y = 0; y < ph; ++y)
            {
                // The scaled picture is packed tightly, but the request's rows lie maxWidth pixels
                // apart: with pw 100 and maxWidth 160, 400 bytes are copied and the next row
                // starts 640 bytes on.
                unsigned char* row = request->pixels + size_t(y) * request->maxWidth * 4;
                memcpy(row, scaled.get() + size_t(y) * pw * 4, size_t(pw) * 4);
                for (uint32_t x = 0; x < pw; ++x)
                    row[x * 4 + 3] = 0;
            }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    return result;
}

// The cast gives null both when there is no state and when the state is of another kind. The
// GImage keeps ownership, so the pointer dies when SetLoaderState replaces the state.
CxImage* GCxImageLoader::KitImageOf(GImage& image)
{
    GCxImageState* state = dynamic_cast<GCxImageState*>(image.GetLoaderState());
    return state ? state->GetImage() : nullptr;
}

unsigned char GCxImageLoader::ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request)
{
    const GString& fileName = source.Name();
    // A kit image still held is used again without reading the file; GImage's own header reads
    // clear the state first and so load anew.
    CxImage* kit = KitImageOf(image);
    if (!kit)
    {
        std::unique_ptr<CxImage> made(new (std::nothrow) CxImage(GetCxImageType()));
        if (!made)
            return LoaderNoMemory;
        made->Load(fileName.GetData(), GetCxImageType());
        kit = made.get();
        image.SetLoaderState(std::make_unique<GCxImageState>(std::move(made)));
    }
    if (!kit->IsValid())
    {
        // The message is fetched first: clearing the state deletes the image kit points to.
        m_lastError = kit->GetLastError();
        image.SetLoaderState(nullptr);
        return LoaderWrongFormat;
    }
    // The kit keeps to the same limits; a picture beyond them is refused all the same.
    if (!IsSanePictureSize(kit->GetWidth(), kit->GetHeight()))
    {
        image.SetLoaderState(nullptr);
        return LoaderBadHeader;
    }
    GLayerDesc desc;
    desc.width = kit->GetWidth();
    desc.height = kit->GetHeight();
    image.AddLayerDesc(desc);
    image.SetResolution(uint32_t(kit->GetXDPI()), uint32_t(kit->GetYDPI()));
    switch (kit->GetBpp())
    {
    case 1:
        image.SetPixelFormat(101);
        break;
    case 4:
        image.SetPixelFormat(104);
        break;
    case 8:
        image.SetPixelFormat(108);
        break;
    case 24:
        image.SetPixelFormat(32);
        break;
    default:
        break;
    }
    // The preview is made during the header read. The kit image stays in the state, so a later
    // Decode can still use it.
    if (request)
        return CxImageToPixels(*kit, nullptr, request);
    return LoaderOk;
}

unsigned char GCxImageLoader::Decode(const GLoaderFile&, GImage& image)
{
    CxImage* kit = KitImageOf(image);
    if (!kit || !kit->IsValid())
        return LoaderNoKitImage;
    GLayerDecode target(image);
    if (const unsigned char result = target.CheckTarget(kit->GetWidth(), kit->GetHeight());
        result != LoaderOk)
        return result;
    const unsigned char result = CxImageToPixels(*kit, target.Pixels(), nullptr, image.GetProgressListener());
    // An empty kit message does not replace the one already held.
    if (result != LoaderOk && *kit->GetLastError())
        m_lastError = kit->GetLastError();
    return result;
}

unsigned char GCxImageLoader::MakeKitImage(GImage& image, CxImage& kit)
{
    GLayerDescs& descs = image.GetLayerDescs();
    if (const unsigned char result = CheckSingleLayer(descs); result != LoaderOk)
        return result;
    const GLayerDesc& desc = descs[0];
    // The row length must fit in 32 bits: a width of 1073741823 gives 4294967292 and passes, while
    // 1073741824 gives 4294967296 and is refused.
    if (desc.width == 0 || desc.height == 0 || uint64_t(desc.width) * 4 > UINT32_MAX)
        return LoaderBadHeader;
    // The closing true has the rows turned over, since the kit keeps the bottom row first.
    if (!kit.CreateFromArray(desc.pixels, desc.width, desc.height, 32, desc.width * 4, true))
    {
        m_lastError = kit.GetLastError();
        return LoaderNoMemory;
    }
    // A resolution of 0 counts as unknown and leaves the kit's own value in place.
    if (image.GetHorizontalResolution())
        kit.SetXDPI(long(image.GetHorizontalResolution()));
    if (image.GetVerticalResolution())
        kit.SetYDPI(long(image.GetVerticalResolution()));
    return LoaderOk;
}

unsigned char GCxImageLoader::Encode(const GLoaderFile& target, GImage& image)
{
    const GString& fileName = target.Name();
    std::unique_ptr<CxImage> kit(new (std::nothrow) CxImage(GetCxImageType()));
    if (!kit)
        return LoaderNoMemory;
    const unsigned char made = MakeKitImage(image, *kit);
    if (made != LoaderOk)
        return made;
    // The type is passed along because the name may be a temporary one, as GImage::Encode
    // supplies, whose ending need not tell the format.
    if (!kit->Save(fileName.GetData(), GetCxImageType()))
    {
        m_lastError = kit->GetLastError();
        return LoaderKitSaveFailed;
    }
    return LoaderOk;
}
