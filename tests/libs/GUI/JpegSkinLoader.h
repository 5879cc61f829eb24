// A loader service that decodes the skins' JPEG sheets with libjpeg, for tests that draw the
// program's real skins. While it lives it is the Core's loader service.
#pragma once
#include "Core.h"
#include "GStream.h"
#include "Layer.h"
#include "LoaderService.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"

#include <cstdio>
#include <jpeglib.h>
#include <vector>

class JpegSkinLoader : public LoaderService
{
  public:
    JpegSkinLoader()
    {
        testenv::UsePixelMemory();
        m_previous = Core::GetLoaderSrv();
        Core::SetLoaderSrv(this);
    }
    ~JpegSkinLoader() override { Core::SetLoaderSrv(m_previous); }
    JpegSkinLoader(const JpegSkinLoader&) = delete;
    JpegSkinLoader& operator=(const JpegSkinLoader&) = delete;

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
    unsigned char LoadFromStream(GStream& stream, GImageFormat, BV::Picture*& picture) override
    {
        picture = nullptr;
        std::vector<unsigned char> bytes;
        unsigned char chunk[65536];
        for (int n; (n = stream.Read(chunk, sizeof(chunk))) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
            return 3;
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        const int width = static_cast<int>(info.output_width);
        const int height = static_cast<int>(info.output_height);
        picture = new BV::Picture(GPoint(width, height));
        unsigned char* bits = picture->GetLayer(0)->GetPixels()->GetBits();
        std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; ++y)
        {
            JSAMPROW rows[] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
            unsigned char* out = bits + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x)
            {
                out[4 * x + 0] = row[3 * x + 2];
                out[4 * x + 1] = row[3 * x + 1];
                out[4 * x + 2] = row[3 * x + 0];
                out[4 * x + 3] = 0xFF;
            }
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return 0;
    }

  private:
    LoaderService* m_previous = nullptr;
};
