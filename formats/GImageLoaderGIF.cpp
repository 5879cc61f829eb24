/*
 * Saves a picture as GIF: Encode turns it into a kit image, reduces that to 8 bits with a palette
 * computed from its own pixels, and has the kit write it by file name.
 */
#include "GImageLoaderGIF.h"

#include "ColorQuantizer.h"
#include "CxImage.h"
#include "GImage.h"

#include <memory>
#include <new>

GImageLoaderGIF::GImageLoaderGIF()
{
    // Same value as the fallback in Encode.
    m_encodeOptions.SetInt("Compression", 1);
}

void GImageLoaderGIF::AddEncodingLimits(GImage&, GEncodingLimits& limits)
{
    limits.push_back({GEncodingLimit::KindColors256, 1});
}

uint32_t GImageLoaderGIF::GetCxImageType() const
{
    return CXIMAGE_FORMAT_GIF;
}

unsigned char GImageLoaderGIF::Encode(const GLoaderFile& target, GImage& image)
{
    const GString& fileName = target.Name();
    std::unique_ptr<CxImage> kit(new (std::nothrow) CxImage(GetCxImageType()));
    if (!kit)
        return LoaderNoMemory;
    const unsigned char made = MakeKitImage(image, *kit);
    if (made != LoaderOk)
        return made;

    RGBQUAD palette[256] = {};
    {
        // The scan needs the full-colour pixels, so it comes before DecreaseBpp; the block ends
        // the quantizer's life before that reduction starts.
        ColorQuantizer quantizer(256, 8);
        quantizer.Scan(kit->GetDIB());
        quantizer.BuildPalette(palette);
    }
    // A failure here is returned as lack of memory; the kit's own reason is kept in m_lastError.
    if (!kit->DecreaseBpp(8, true, palette, 256))
    {
        m_lastError = kit->GetLastError();
        return LoaderNoMemory;
    }

    int compression = 1;
    m_encodeOptions.GetInt("Compression", compression);
    switch (compression)
    {
    case 0:
        kit->SetCodecOption(CXIMAGE_GIF_UNCOMPRESSED, CXIMAGE_FORMAT_GIF);
        break;
    case 2:
        kit->SetCodecOption(CXIMAGE_GIF_RLE, CXIMAGE_FORMAT_GIF);
        break;
    default:
        kit->SetCodecOption(CXIMAGE_GIF_LZW, CXIMAGE_FORMAT_GIF);
        break;
    }
    if (!kit->Save(fileName.GetData(), CXIMAGE_FORMAT_GIF))
    {
        m_lastError = kit->GetLastError();
        return LoaderCodecError;
    }
    return LoaderOk;
}
