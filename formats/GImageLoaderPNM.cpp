/*
 * Reads portable bitmaps, greymaps and pixmaps into 32-bit pixels and writes the greymap and
 * pixmap forms. ReadPnmHeader parses the text header from the start of the stream and leaves the
 * reader on the first byte of pixel data. A RowDecoder then takes rows from that same reader,
 * strictly in file order, for the full decode and the preview alike. ReadHeader and Decode each
 * parse the header anew, so Decode compares the size with the buffers it was given. EncodePnm goes
 * the other way, from one layer's pixels to a header and raw or ASCII samples.
 */
#include "GImageLoaderPNM.h"

#include "GImage.h"
#include "GLayerDecode.h"
#include "GParamSet.h"
#include "GProgressListener.h"
#include "GStream.h"
#include "GStreamReader.h"
#include "RgbRow.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace
{
// PnmReadNumber's answer when the data ended before a digit, told apart from junk so that a
// short file is reported rather than decoded into a picture it does not hold.
constexpr int NumberAtEnd = -2;

// A comment also counts as blank, because PnmReadChar hands it over as its closing line feed.
bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Gives the number, -1 for junk or NumberAtEnd. The byte after the last digit is consumed too:
// from "12 7" the first call returns 12 and takes the blank, the second returns 7.
int ReadNumberOrEnd(GStreamReader& reader)
{
    int c;
    do
        c = GImageLoaderPNM::PnmReadChar(reader);
    while (IsBlank(c));
    if (c < 0)
        return NumberAtEnd;
    // The offending byte is already consumed, so repeated calls move through junk and come to the
    // end of the data.
    if (c < '0' || c > '9')
        return -1;
    // Saturating, so that a hostile run of digits cannot overflow.
    int64_t value = 0;
    do
    {
        // Below the limit, value * 10 + 9 fits easily in 64 bits. At the limit the value stays put
        // while the loop still consumes the remaining digits, so they are not taken for another
        // number.
        if (value < INT_MAX)
            value = std::min<int64_t>(value * 10 + (c - '0'), INT_MAX);
        c = GImageLoaderPNM::PnmReadChar(reader);
    } while (c >= '0' && c <= '9');
    return int(value);
}

// Pixels lie in memory as blue, green, red, alpha.
inline void PutPixel(unsigned char* out, unsigned char r, unsigned char g, unsigned char b)
{
    out[0] = b;
    out[1] = g;
    out[2] = r;
    out[3] = 255;
}
} // namespace

struct GImageLoaderPNM::Header
{
    bool raw = false;
    uint32_t width = 0;
    uint32_t height = 0;
    // Bytes of one row in the raw form; in the ASCII form the fewest bytes a row can take.
    int64_t rowBytes = 0;
};

// Decodes the rows of one file in order into 32-bit pixels (alpha 255).
class GImageLoaderPNM::RowDecoder
{
  public:
    // Keeps references to the reader and the header, so both must outlive the decoder. Init has to
    // succeed before the first row is asked for.
    RowDecoder(GStreamReader& reader, const Header& header, PnmKind kind)
        : m_reader(reader), m_header(header), m_kind(kind)
    {
    }

    // False when the row buffer cannot be had.
    bool Init()
    {
        // ASCII samples are parsed straight from the reader and need no row buffer.
        if (!m_header.raw)
            return true;
        m_row.reset(new (std::nothrow) unsigned char[size_t(m_header.rowBytes)]);
        return m_row != nullptr;
    }

    // False when the data ends before the row does.
    bool Decode(unsigned char* out) { return m_header.raw ? DecodeRaw(out) : DecodeAscii(out); }

    // Passes over a row without converting it; false when the data ended.
    bool Skip(unsigned char* scratch)
    {
        // An ASCII row has no fixed length, so the only way past it is to parse it. The scratch
        // buffer must therefore hold a whole row of width * 4 bytes.
        if (!m_header.raw)
            return DecodeAscii(scratch);
        return m_reader.Skip(m_header.rowBytes);
    }

  private:
    bool DecodeRaw(unsigned char* out)
    {
        if (!m_reader.ReadExact(m_row.get(), m_header.rowBytes))
            return false;
        const unsigned char* in = m_row.get();
        const uint32_t width = m_header.width;
        switch (m_kind)
        {
        case PnmBitmap:
            // A set bit is black.
            for (uint32_t x = 0; x < width; ++x, out += 4)
            {
                // The leftmost pixel is the highest bit: x = 10 looks at byte 1 with the mask 0x80
                // >> 2, which is 0x20.
                const unsigned char v = (in[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
                PutPixel(out, v, v, v);
            }
            break;
        case PnmGreymap:
            for (uint32_t x = 0; x < width; ++x, out += 4)
                PutPixel(out, in[x], in[x], in[x]);
            break;
        case PnmPixmap:
            RgbRowToBgra(in, out, width);
            break;
        }
        return true;
    }

    // Samples are counted, not lines, so line feeds in the file need not match the rows. When the
    // data ends early, the pixels before that point have already been written to out.
    bool DecodeAscii(unsigned char* out)
    {
        const uint32_t width = m_header.width;
        for (uint32_t x = 0; x < width; ++x, out += 4)
        {
            if (m_kind == PnmPixmap)
            {
                int rgb[3];
                for (int& v : rgb)
                    if ((v = ReadNumberOrEnd(m_reader)) == NumberAtEnd)
                        return false;
                // Junk reads as -1, whose low byte is 255.
                PutPixel(out, rgb[0] & 255, rgb[1] & 255, rgb[2] & 255);
                continue;
            }
            const int v = ReadNumberOrEnd(m_reader);
            if (v == NumberAtEnd)
                return false;
            // A bitmap's 0 is white and everything else, junk included, black.
            const unsigned char grey = m_kind == PnmBitmap ? (v == 0 ? 255 : 0) : (v & 255);
            PutPixel(out, grey, grey, grey);
        }
        return true;
    }

    GStreamReader& m_reader;
    const Header& m_header;
    PnmKind m_kind;
    // Stays null for the ASCII form.
    std::unique_ptr<unsigned char[]> m_row;
};

// Used for the header and for ASCII samples. Raw rows are read past it, since a byte equal to '#'
// is pixel data there.
int GImageLoaderPNM::PnmReadChar(GStreamReader& reader)
{
    int c = reader.GetByte();
    if (c == '#')
    {
        do
            c = reader.GetByte();
        while (c >= 0 && c != '\n');
    }
    return c;
}

// Folds the end of the data into -1; the header checks refuse both in the same way.
int GImageLoaderPNM::PnmReadNumber(GStreamReader& reader)
{
    const int value = ReadNumberOrEnd(reader);
    return value == NumberAtEnd ? -1 : value;
}

// On success the reader stands at the first pixel byte, where RowDecoder must start; nothing may
// read from it in between.
unsigned char GImageLoaderPNM::ReadPnmHeader(GStreamReader& reader, Header& header) const
{
    if (!reader.Seek(0))
        return LoaderStreamError;
    // A failed read also yields something other than 'P', so the error state decides between a
    // broken stream and a different format.
    if (PnmReadChar(reader) != 'P')
        return reader.HasError() ? LoaderStreamError : LoaderWrongFormat;
    const int digit = PnmReadChar(reader);
    // The kinds count from 0 in the order of the magic digits: for PnmPixmap, which is 2, '3' is
    // ASCII and '6' is raw. Another kind's digit is unsupported here.
    if (digit == '1' + m_kind)
        header.raw = false;
    else if (digit == '4' + m_kind)
        header.raw = true;
    else
        return reader.HasError() ? LoaderStreamError : LoaderUnsupported;

    // The order of these calls is the order in the file. The last one consumes the single byte
    // that separates the header from raw pixel data.
    const int width = PnmReadNumber(reader);
    const int height = PnmReadNumber(reader);
    // A bitmap file carries no maximum; 255 stands in so that the check below passes.
    const int maxValue = m_kind == PnmBitmap ? 255 : PnmReadNumber(reader);
    if (reader.HasError())
        return LoaderStreamError;
    // An unreadable number is -1 and fails here as well.
    if (width < 1 || height < 1 || maxValue != 255)
        return LoaderBadHeader;
    // Beyond what the program takes from any file.
    if (!IsSanePictureSize(width, height))
        return LoaderBadHeader;
    header.width = uint32_t(width);
    header.height = uint32_t(height);

    const int samples = m_kind == PnmPixmap ? 3 : 1;
    // Eight pixels share a byte and the last one is padded: a width of 10 gives (10 + 7) / 8 = 2
    // bytes.
    if (header.raw && m_kind == PnmBitmap)
        header.rowBytes = (int64_t(width) + 7) / 8;
    else
        header.rowBytes = int64_t(width) * samples; // ASCII: at least one byte a sample
    // A file too short for its pixels is damaged; refuse it before anybody allocates for it.
    if (header.rowBytes * height > reader.GetRemaining())
        return LoaderStreamError;
    return LoaderOk;
}

unsigned char GImageLoaderPNM::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    GStreamReader reader(source);
    Header header;
    const unsigned char result = ReadPnmHeader(reader, header);
    if (result != LoaderOk)
        return result;

    GLayerDesc desc;
    desc.width = header.width;
    desc.height = header.height;
    image.AddLayerDesc(desc);
    image.SetPixelFormat(m_kind == PnmBitmap ? 101 : m_kind == PnmGreymap ? 208 : 24);
    if (!request)
        return LoaderOk;
    // The reader already stands at the pixel data, so the preview goes on from there without
    // another seek.
    return DecodePreview(reader, header, *request);
}

unsigned char GImageLoaderPNM::DecodePreview(GStreamReader& reader, const Header& header,
                                             GPreviewRequest& request) const
{
    if (!request.pixels || request.maxWidth == 0 || request.maxHeight == 0)
        return LoaderBadHeader;
    FitPreviewBox(header.width, header.height, request);
    RowDecoder decoder(reader, header, m_kind);
    // One source row at full width; it also serves as scratch space for skipped rows.
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(header.width) * 4]);
    if (!row || !decoder.Init())
        return LoaderNoMemory;

    uint64_t nextRow = 0; // the next source row the decoder will deliver
    // The callback can only move forward, so rows must be asked for in rising order, repeats
    // allowed. For requests 0, 3, 3 it decodes row 0, skips 1 and 2, decodes 3, and leaves the
    // buffer alone the third time because nextRow is then 4.
    const unsigned char result = SamplePreviewRows(header.width, header.height, row.get(), false, request,
                                                   [&](uint64_t sourceRow) -> unsigned char
                                                   {
                                                       for (; nextRow < sourceRow; ++nextRow)
                                                           if (!decoder.Skip(row.get()))
                                                               return LoaderStreamError;
                                                       if (nextRow == sourceRow)
                                                       {
                                                           if (!decoder.Decode(row.get()))
                                                               return LoaderStreamError;
                                                           ++nextRow;
                                                       }
                                                       return LoaderOk;
                                                   });
    if (result != LoaderOk)
        return result;
    return reader.HasError() ? LoaderStreamError : LoaderOk;
}

unsigned char GImageLoaderPNM::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GLayerDecode target(
        image, {.noLayer = LoaderNoKitImage, .wrongDepth = LoaderNoBuffer, .wrongSize = LoaderNoKitImage});
    if (const unsigned char result = target.CheckTarget(); result != LoaderOk)
        return result;
    GStreamReader reader(sourceFile.Stream());
    Header header;
    if (const unsigned char result = ReadPnmHeader(reader, header); result != LoaderOk)
        return result;
    // The buffers were made before this parse. A file that now claims a larger picture would be
    // written past their end.
    if (const unsigned char result = target.CheckTarget(header.width, header.height); result != LoaderOk)
        return result;

    RowDecoder decoder(reader, header, m_kind);
    if (!decoder.Init())
        return LoaderNoMemory;
    // The decoder delivers whichever row comes next and knows nothing of y, so y must run from 0
    // upwards without gaps.
    const unsigned char result =
        target.Rows(header.height,
                    [&](uint32_t y) -> unsigned char
                    { return decoder.Decode(target.Row(y)) ? LoaderOk : LoaderStreamError; });
    // A failure of the rows keeps its own code; a reader error only replaces success.
    return result == LoaderOk && reader.HasError() ? static_cast<unsigned char>(LoaderStreamError) : result;
}

unsigned char GImageLoaderPNM::EncodePnm(GStream& target, GImage& image)
{
    GLayerDescs& descs = image.GetLayerDescs();
    if (const unsigned char result = CheckSingleLayer(descs); result != LoaderOk)
        return result;
    const GLayerDesc& desc = descs[0];
    // The format has no empty pictures; such a file could not be read back.
    if (desc.width == 0 || desc.height == 0)
        return LoaderBadHeader;

    // A hand-edited settings file may carry the option as a number; non-zero still means raw.
    bool binary = true;
    if (!m_encodeOptions.GetBool("BinaryEncoding", binary))
    {
        int number;
        if (m_encodeOptions.GetInt("BinaryEncoding", number))
            binary = number != 0;
    }
    // Any kind other than the greymap is written as a pixmap.
    const bool grey = m_kind == PnmGreymap;
    const char* magic = grey ? (binary ? "P5" : "P2") : (binary ? "P6" : "P3");

    GStreamWriter writer(target);
    char text[128];
    // At most 52 characters with two ten-digit sizes, so the buffer is ample. Exactly one line
    // feed follows 255, the byte the header reader consumes before raw pixels.
    const int headerLength = snprintf(text, sizeof text, "%s\n# Created by Brovista \n%ld %ld\n255\n", magic,
                                      long(desc.width), long(desc.height));
    writer.Write(text, headerLength);

    const int samples = grey ? 1 : 3;
    const size_t rowLength = size_t(desc.width) * samples;
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[rowLength]);
    if (!row)
        return LoaderNoMemory;

    GProgressListener* listener = image.GetProgressListener();
    if (listener)
        listener->progressBegin(int(desc.height));
    int lineLength = 0; // characters since the last line feed of the ASCII form
    for (uint32_t y = 0; y < desc.height; ++y)
    {
        // Layer rows are packed without padding, width * 4 bytes each.
        const unsigned char* in = desc.pixels + size_t(y) * desc.width * 4;
        unsigned char* out = row.get();
        // Grey is the plain mean, rounded down: 10, 20 and 40 give 70 / 3 = 23. Alpha is not
        // written in either form.
        if (grey)
            for (uint32_t x = 0; x < desc.width; ++x, in += 4)
                *out++ = (unsigned char)((in[0] + in[1] + in[2]) / 3);
        else
            for (uint32_t x = 0; x < desc.width; ++x, in += 4)
            {
                *out++ = in[2];
                *out++ = in[1];
                *out++ = in[0];
            }

        if (binary)
            writer.Write(row.get(), int64_t(rowLength));
        else
            for (size_t i = 0; i < rowLength; ++i)
            {
                // "%d " of a byte value.
                const int v = row[i];
                // Three digits and the blank are the most a byte value takes.
                char digits[4];
                int n = 0;
                if (v >= 100)
                    digits[n++] = char('0' + v / 100);
                // Tests the whole value, not the digit, so an inner zero is kept: 207 becomes '2',
                // '0', '7'.
                if (v >= 10)
                    digits[n++] = char('0' + v / 10 % 10);
                digits[n++] = char('0' + v % 10);
                digits[n++] = ' ';
                writer.Write(digits, n);
                lineLength += n;
                // Checked after each number, so a line holds at most 70 + 4 = 74 characters before
                // its line feed. The count runs on across rows, which is harmless as the reader
                // treats line feeds as blanks.
                if (lineLength > 70)
                {
                    writer.PutByte('\n');
                    lineLength = 0;
                }
            }
        if (listener)
            listener->progressStep(int(y));
    }
    // Bytes that never reached the stream make a damaged file, not a saved one.
    return writer.Finish() ? LoaderOk : LoaderStreamError;
}
