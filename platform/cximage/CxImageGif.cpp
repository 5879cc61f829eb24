// GIF through giflib: the first picture of a file is read; pictures are written with giflib's
// LZW coder, or, uncompressed and run-length, by our own coder of the image data.
#include "CxImage.h"
#include "CxImageCodecs.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace cximage
{
namespace
{
struct MemoryInput
{
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    MemoryInput* in = static_cast<MemoryInput*>(gif->UserData);
    if (length <= 0)
        return 0;
    const size_t n = std::min(size_t(length), in->size - in->pos);
    memcpy(buffer, in->data + in->pos, n);
    in->pos += n;
    return int(n);
}

int WriteToVector(GifFileType* gif, const GifByteType* buffer, int length)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    if (length <= 0)
        return 0;
    try
    {
        out->insert(out->end(), buffer, buffer + length);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    return length;
}

// Closes the decoder on every path.
struct GifCloser
{
    GifFileType* gif;
    ~GifCloser()
    {
        if (gif)
        {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    }
};

// One 12-bit code can stand for at most 4096 pixels, and no code is shorter than 3 bits: image
// data of n bytes holds at most this many pixels.
uint64_t MostPixelsIn(uint64_t bytes)
{
    return (bytes * 8 / 3 + 1) * 4096;
}

uint32_t BitsForColours(int count)
{
    return count <= 2 ? 1 : count <= 16 ? 4 : 8;
}

// The image data of codes that never make the code width grow: a clear code whenever the
// decoder's table comes near the next width. Runs of one colour use the table entries the
// decoder builds for them when runs is set; otherwise every pixel is its own code.
class SimpleGifCoder
{
  public:
    SimpleGifCoder(int minCodeSize, bool runs)
        : m_min(minCodeSize), m_clear(1 << minCodeSize), m_width(minCodeSize + 1), m_runs(runs),
          m_runCodes(size_t(1) << minCodeSize)
    {
        // Safe below the width change whichever way a decoder counts it.
        m_limit = (1 << m_width) - 3;
    }

    void Encode(const std::vector<uint8_t>& pixels, std::vector<uint8_t>& out)
    {
        Clear();
        size_t i = 0;
        while (i < pixels.size())
        {
            const uint8_t c = pixels[i];
            size_t run = 1;
            if (m_runs)
                while (i + run < pixels.size() && pixels[i + run] == c)
                    ++run;
            while (run > 0)
            {
                const std::vector<int>& codes = m_runCodes[c];
                // codes[k - 1] stands for k pixels of colour c; codes[0] is the colour itself.
                const size_t k = Emit(c, std::min(run, codes.size() + 1));
                run -= k;
                i += k;
            }
        }
        Put(m_clear + 1);
        if (m_bits > 0)
            m_data.push_back(uint8_t(m_acc));
        // Sub-blocks of at most 255 bytes, then the terminator.
        out.push_back(uint8_t(m_min));
        for (size_t at = 0; at < m_data.size(); at += 255)
        {
            const size_t n = std::min<size_t>(255, m_data.size() - at);
            out.push_back(uint8_t(n));
            out.insert(out.end(), m_data.begin() + long(at), m_data.begin() + long(at + n));
        }
        out.push_back(0);
    }

  private:
    void Put(int code)
    {
        m_acc |= uint32_t(code) << m_bits;
        m_bits += m_width;
        while (m_bits >= 8)
        {
            m_data.push_back(uint8_t(m_acc));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }

    void Clear()
    {
        Put(m_clear);
        m_next = m_clear + 2;
        m_first = true;
        for (std::vector<int>& codes : m_runCodes)
            codes.clear();
    }

    // Emits the code of `length` pixels of colour c (or of one pixel, when the table had to be
    // cleared first) and follows the entry the decoder adds. Returns the pixels emitted.
    size_t Emit(uint8_t c, size_t length)
    {
        if (!m_first && m_next >= m_limit)
        {
            Clear();
            length = 1;
        }
        Put(length == 1 ? c : m_runCodes[c][length - 2]);
        if (!m_first)
        {
            // The decoder's new entry: the previous code's pixels and the first of this one.
            if (m_prevColour == c && m_prevLength + 1 == m_runCodes[c].size() + 2)
                m_runCodes[c].push_back(m_next);
            ++m_next;
        }
        m_first = false;
        m_prevColour = c;
        m_prevLength = length;
        return length;
    }

    int m_min;
    int m_clear;
    int m_width;
    bool m_runs;
    int m_limit = 0;
    int m_next = 0;
    bool m_first = true;
    uint8_t m_prevColour = 0;
    size_t m_prevLength = 0;
    // Per colour, the codes of its runs of 2, 3, … pixels known to the decoder.
    std::vector<std::vector<int>> m_runCodes;
    std::vector<uint8_t> m_data;
    uint32_t m_acc = 0;
    int m_bits = 0;
};
} // namespace

namespace
{

// What the records before the first picture and its descriptor tell.
struct PictureHeader
{
    int width = 0, height = 0;
    // The colour map's entries (256 grey levels without a map).
    int colours = 0;
    uint32_t bpp = 0;
    RGBQUAD palette[256] = {};
    // The transparent index when it is a colour of the map, else -1.
    long transparent = -1;
    bool interlaced = false;
};

// Walks the records to the first picture and reads its descriptor and colour map; `left` is the
// number of bytes of the file after the descriptor. False with the image's last error set.
bool ReadPictureHeader(GifFileType* gif, const std::function<uint64_t()>& left, CxImage& image,
                       PictureHeader& h)
{
    int transparent = -1;
    for (;;)
    {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
        {
            image.SetLastError("damaged GIF file");
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE)
        {
            image.SetLastError("the GIF file holds no picture");
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
            {
                image.SetLastError("damaged GIF extension");
                return false;
            }
            // The graphic control block before the picture names its transparent colour.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                transparent = (ext[1] & 1) ? ext[4] : -1;
            while (ext)
            {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
                {
                    image.SetLastError("damaged GIF extension");
                    return false;
                }
            }
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR)
    {
        image.SetLastError("damaged GIF picture header");
        return false;
    }
    h.width = gif->Image.Width;
    h.height = gif->Image.Height;
    if (h.width <= 0 || h.height <= 0)
    {
        image.SetLastError("empty GIF picture");
        return false;
    }
    if (uint64_t(h.width) * uint64_t(h.height) > MostPixelsIn(left()))
    {
        image.SetLastError("the GIF picture data is too short for its size");
        return false;
    }
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    h.colours = map ? std::clamp(map->ColorCount, 1, 256) : 256;
    h.bpp = BitsForColours(h.colours);
    for (int i = 0; i < h.colours; ++i)
    {
        if (map)
            h.palette[i] = RGBQUAD{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};
        else
            h.palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    h.transparent = transparent >= 0 && transparent < h.colours ? transparent : -1;
    h.interlaced = gif->Image.Interlace;
    return true;
}

// Reads the picture's rows in the file's order (interlaced pictures pass by pass): row(y, indices)
// with the indices of picture row y, those beyond the colour map made 0 (its first colour).
bool ReadRows(GifFileType* gif, const PictureHeader& h, CxImage& image,
              const std::function<void(int, const GifPixelType*)>& row)
{
    std::vector<GifPixelType> line(static_cast<size_t>(h.width));
    const auto readRow = [&](int y)
    {
        if (DGifGetLine(gif, line.data(), h.width) == GIF_ERROR)
        {
            image.SetLastError("the GIF picture data is damaged or cut short");
            return false;
        }
        if (h.colours < 256)
            for (GifPixelType& index : line)
                if (index >= h.colours)
                    index = 0;
        row(y, line.data());
        return true;
    };
    if (h.interlaced)
    {
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h.height; y += step[pass])
                if (!readRow(y))
                    return false;
        return true;
    }
    for (int y = 0; y < h.height; ++y)
        if (!readRow(y))
            return false;
    return true;
}

// The picture into the image's bitmap: its size and depth, palette, indices and transparent index.
bool StorePicture(GifFileType* gif, const PictureHeader& h, CxImage& image)
{
    if (!image.Create(uint32_t(h.width), uint32_t(h.height), h.bpp, CXIMAGE_FORMAT_GIF))
        return false;
    image.SetPalette(h.palette, uint32_t(h.colours));
    const bool ok = ReadRows(gif, h, image,
                             [&](int y, const GifPixelType* indices)
                             {
                                 const uint32_t stored = uint32_t(h.height - 1 - y);
                                 if (h.bpp == 8)
                                 {
                                     memcpy(image.GetBits(stored), indices, size_t(h.width));
                                     return;
                                 }
                                 for (int x = 0; x < h.width; ++x)
                                     image.SetPixelIndex(uint32_t(x), stored, indices[x]);
                             });
    if (ok)
        image.SetTransIndex(h.transparent);
    return ok;
}

int ReadFromFile(GifFileType* gif, GifByteType* buffer, int length)
{
    if (length <= 0)
        return 0;
    return int(std::fread(buffer, 1, size_t(length), static_cast<FILE*>(gif->UserData)));
}

// The bytes of the file after its current position.
uint64_t BytesLeft(FILE* file)
{
    const long at = std::ftell(file);
    struct stat st;
    if (at < 0 || fstat(fileno(file), &st) != 0 || st.st_size < at)
        return 0;
    return uint64_t(st.st_size - at);
}

} // namespace

bool DecodeGif(CxImage& image, const uint8_t* data, size_t size)
{
    MemoryInput in{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadFromMemory, &error);
    GifCloser closer{gif};
    if (!gif)
    {
        image.SetLastError("not a GIF file");
        return false;
    }
    PictureHeader h;
    return ReadPictureHeader(
               gif, [&] { return uint64_t(in.size - in.pos); }, image, h) &&
           StorePicture(gif, h, image);
}

struct GifFile
{
    FILE* file = nullptr;
    PictureHeader header;
};

void GifFileCloser::operator()(GifFile* gif) const
{
    if (gif && gif->file)
        std::fclose(gif->file);
    delete gif;
}

namespace
{

// The decoder on the open file from its start, walked to the first picture's data.
GifFileType* OpenAtPicture(const GifFile& source, CxImage& image, PictureHeader& h)
{
    if (std::fseek(source.file, 0, SEEK_SET) != 0)
    {
        image.SetLastError("cannot read the file");
        return nullptr;
    }
    int error = 0;
    GifFileType* gif = DGifOpen(source.file, ReadFromFile, &error);
    if (!gif)
    {
        image.SetLastError("not a GIF file");
        return nullptr;
    }
    if (!ReadPictureHeader(
            gif, [&] { return BytesLeft(source.file); }, image, h))
    {
        DGifCloseFile(gif, &error);
        return nullptr;
    }
    return gif;
}

} // namespace

GifFilePtr OpenGif(CxImage& image, const char* fileName)
{
    GifFilePtr source(new GifFile);
    source->file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!source->file)
    {
        image.SetLastError("cannot open the file");
        return nullptr;
    }
    // Whole blocks from the file: the decoder asks for a few bytes at a time.
    std::setvbuf(source->file, nullptr, _IOFBF, 1 << 16);
    GifFileType* gif = OpenAtPicture(*source, image, source->header);
    GifCloser closer{gif};
    if (!gif)
        return nullptr;
    // Every block of the picture's data must be there: a file cut short is refused now, as a
    // file whose picture was read at once would be.
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
    {
        image.SetLastError("the GIF picture data is damaged or cut short");
        return nullptr;
    }
    while (block)
    {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
        {
            image.SetLastError("the GIF picture data is damaged or cut short");
            return nullptr;
        }
    }
    return source;
}

const RGBQUAD* GifPalette(const GifFile& source)
{
    return source.header.palette;
}

long GifTransparentIndex(const GifFile& source)
{
    return source.header.transparent;
}

bool GifDimensions(const GifFile& source, uint32_t& width, uint32_t& height, uint32_t& bpp)
{
    width = uint32_t(source.header.width);
    height = uint32_t(source.header.height);
    bpp = source.header.bpp;
    return true;
}

bool ReadGifPicture(const GifFile& source, CxImage& image)
{
    PictureHeader h;
    GifFileType* gif = OpenAtPicture(source, image, h);
    GifCloser closer{gif};
    return gif && StorePicture(gif, h, image);
}

bool ReadGifRows(const GifFile& source, CxImage& image, const std::function<void(int, const uint8_t*)>& row)
{
    PictureHeader h;
    GifFileType* gif = OpenAtPicture(source, image, h);
    GifCloser closer{gif};
    return gif && ReadRows(gif, h, image, row);
}

bool EncodeGif(const CxImage& image, uint32_t option, std::vector<uint8_t>& out, std::string& error)
{
    const uint32_t bpp = image.GetBpp();
    if (bpp > 8)
    {
        error = "GIF pictures need a palette of at most 256 colours";
        return false;
    }
    const uint32_t width = image.GetWidth(), height = image.GetHeight();
    if (width > 0xFFFF || height > 0xFFFF)
    {
        error = "GIF pictures are at most 65535 pixels wide and high";
        return false;
    }
    const int colours = 1 << bpp;
    const RGBQUAD* pal = image.GetPalette();
    // The indices, top row first.
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (uint32_t row = 0; row < height; ++row)
    {
        uint8_t* dst = pixels.data() + size_t(row) * width;
        if (bpp == 8)
            memcpy(dst, image.GetBits(height - 1 - row), width);
        else
            for (uint32_t x = 0; x < width; ++x)
                dst[x] = image.GetPixelIndex(x, height - 1 - row);
    }

    if (option != CXIMAGE_GIF_UNCOMPRESSED && option != CXIMAGE_GIF_RLE)
    {
        GifColorType table[256];
        for (int i = 0; i < colours; ++i)
            table[i] = GifColorType{pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue};
        int code = 0;
        ColorMapObject* map = GifMakeMapObject(colours, table);
        if (!map)
        {
            error = "out of memory";
            return false;
        }
        GifFileType* gif = EGifOpen(&out, WriteToVector, &code);
        bool ok = gif != nullptr;
        if (ok)
        {
            EGifSetGifVersion(gif, false);
            ok = EGifPutScreenDesc(gif, int(width), int(height), 8, 0, map) != GIF_ERROR &&
                 EGifPutImageDesc(gif, 0, 0, int(width), int(height), false, nullptr) != GIF_ERROR;
            for (uint32_t row = 0; ok && row < height; ++row)
                ok = EGifPutLine(gif, pixels.data() + size_t(row) * width, int(width)) != GIF_ERROR;
            if (EGifCloseFile(gif, &code) == GIF_ERROR)
                ok = false;
        }
        GifFreeMapObject(map);
        if (!ok)
            error = "the GIF writer failed";
        return ok;
    }

    // Our own writer for the uncompressed and run-length image data.
    const int tableBits = int(bpp); // 2^bpp entries in the global table
    out.insert(out.end(), {'G', 'I', 'F', '8', '7', 'a'});
    PutLe16(out, width);
    PutLe16(out, height);
    out.push_back(uint8_t(0x80 | 0x70 | (tableBits - 1)));
    out.push_back(0); // background
    out.push_back(0); // aspect
    for (int i = 0; i < colours; ++i)
    {
        out.push_back(pal[i].rgbRed);
        out.push_back(pal[i].rgbGreen);
        out.push_back(pal[i].rgbBlue);
    }
    out.push_back(',');
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, width);
    PutLe16(out, height);
    out.push_back(0);
    // Small code sizes leave too little room between clear codes.
    SimpleGifCoder coder(std::max<int>(4, int(bpp)), option == CXIMAGE_GIF_RLE);
    coder.Encode(pixels, out);
    out.push_back(';');
    return true;
}
} // namespace cximage
