// A loader service for the skin tests. It "decodes" a stream that reads "PIX <width> <height>"
// into a picture whose pixel at (x, y) is PixelOf(x, y), so every cut piece can be checked pixel
// for pixel; any other stream is not decodable. While it lives it is the Core's loader service.
#pragma once
#include "Core.h"
#include "GImageLoaderJPG.h"
#include "GStream.h"
#include "Layer.h"
#include "LoaderService.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

class SkinImageLoaderDouble : public LoaderService
{
  public:
    SkinImageLoaderDouble()
    {
        testenv::UsePixelMemory();
        m_previous = Core::GetLoaderSrv();
        Core::SetLoaderSrv(this);
    }
    ~SkinImageLoaderDouble() override { Core::SetLoaderSrv(m_previous); }
    SkinImageLoaderDouble(const SkinImageLoaderDouble&) = delete;
    SkinImageLoaderDouble& operator=(const SkinImageLoaderDouble&) = delete;

    static uint32_t PixelOf(int x, int y)
    {
        return 0xff000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
    }

    bool LoadMask(const GFileName&, BV::Picture*) override { return false; }
    bool SaveMask(const GFileName&, BV::Picture*) override { return false; }
    bool ReadImageInfo(const GFileName&, Thumbnail&, bool, const GPoint&, unsigned char*) override
    {
        return false;
    }
    unsigned char Load(const GFileName&, BV::Picture*& picture, unsigned char, bool, bool,
                       const GParamSet*) override
    {
        picture = nullptr;
        return 3; // not loaded
    }
    unsigned char LoadFromStream(GStream& stream, GImageFormat format, BV::Picture*& picture) override
    {
        ++loads;
        picture = nullptr;
        char text[32] = {};
        stream.Read(text, sizeof(text) - 1);
        int width = 0;
        int height = 0;
        if (format != ImageFormatJPG || std::sscanf(text, "PIX %d %d", &width, &height) != 2 || width <= 0 ||
            height <= 0 || width > 4095 || height > 4095)
            return 3; // not decodable
        picture = new BV::Picture(GPoint(width, height));
        unsigned char* bits = picture->GetLayer(0)->GetPixels()->GetBits();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t value = PixelOf(x, y);
                std::memcpy(bits + (static_cast<size_t>(y) * width + x) * 4, &value, 4);
            }
        return 0;
    }

    int loads = 0;

  private:
    LoaderService* m_previous = nullptr;
};
