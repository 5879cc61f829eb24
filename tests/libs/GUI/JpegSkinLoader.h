// An image source that decodes the skins' JPEG sheets with libjpeg, for tests that draw the
// program's real skins. While it lives it is the toolkit's image source.
#pragma once
#include "GBitmap.h"
#include "GImageSource.h"
#include "GStream.h"

#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <vector>

// Loaders that overlap must end in reverse order of creation, because each puts back the source it
// found.
class JpegSkinLoader : public GImageSource
{
  public:
    JpegSkinLoader()
    {
        m_previous = GImageSource::GetInstance();
        GImageSource::SetInstance(this);
    }
    ~JpegSkinLoader() override { GImageSource::SetInstance(m_previous); }

    std::unique_ptr<GBitmap> LoadFile(const GFileName&) override { return nullptr; }
    std::unique_ptr<GBitmap> DecodeJpeg(GStream& stream) override
    {
        std::vector<unsigned char> bytes;
        unsigned char chunk[65536];
        for (int n; (n = stream.Read(chunk, sizeof(chunk))) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        // Data without the JPEG start marker FF D8 gives null before libjpeg sees it.
        if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
            return nullptr;
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        // The error manager must be set before jpeg_create_decompress, which may already report
        // through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        // libjpeg reads from this buffer without copying it, so bytes must stay unchanged until
        // decoding ends.
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        // Set after the header, which chooses a default, and before the start, which fixes it. The
        // row buffer's three bytes a pixel depend on it.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        const int width = static_cast<int>(info.output_width);
        const int height = static_cast<int>(info.output_height);
        auto sheet = std::make_unique<GBitmap>(width, height);
        unsigned char* bits = sheet->GetPixels();
        std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; ++y)
        {
            JSAMPROW rows[] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
            // Rows are packed at four bytes a pixel: in a sheet 100 wide, row 2 starts at byte
            // 800.
            unsigned char* out = bits + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x)
            {
                // Red and blue change places for the bitmap's B, G, R, A order; alpha is full.
                out[4 * x + 0] = row[3 * x + 2];
                out[4 * x + 1] = row[3 * x + 1];
                out[4 * x + 2] = row[3 * x + 0];
                out[4 * x + 3] = 0xFF;
            }
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return sheet;
    }

  private:
    GImageSource* m_previous = nullptr;
};
