// An image source for the skin tests. It "decodes" a stream that reads "PIX <width> <height>"
// into a bitmap whose pixel at (x, y) is PixelOf(x, y), so every cut piece can be checked pixel
// for pixel; any other stream is not decodable. While it lives it is the toolkit's image source.
#pragma once
#include "GBitmap.h"
#include "GImageSource.h"
#include "GStream.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

class SkinImageLoaderDouble : public GImageSource
{
  public:
    SkinImageLoaderDouble()
    {
        m_previous = GImageSource::GetInstance();
        GImageSource::SetInstance(this);
    }
    ~SkinImageLoaderDouble() override { GImageSource::SetInstance(m_previous); }

    static uint32_t PixelOf(int x, int y)
    {
        return 0xff000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
    }

    std::unique_ptr<GBitmap> LoadFile(const GFileName&) override { return nullptr; }
    std::unique_ptr<GBitmap> DecodeJpeg(GStream& stream) override
    {
        ++loads;
        char text[32] = {};
        stream.Read(text, sizeof(text) - 1);
        int width = 0;
        int height = 0;
        if (std::sscanf(text, "PIX %d %d", &width, &height) != 2 || width <= 0 || height <= 0 ||
            width > 4095 || height > 4095)
            return nullptr; // not decodable
        auto sheet = std::make_unique<GBitmap>(width, height);
        unsigned char* bits = sheet->GetPixels();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t value = PixelOf(x, y);
                std::memcpy(bits + (static_cast<size_t>(y) * width + x) * 4, &value, 4);
            }
        return sheet;
    }

    int loads = 0;

  private:
    GImageSource* m_previous = nullptr;
};
