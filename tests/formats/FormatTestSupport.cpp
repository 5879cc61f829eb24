/*
 * Runs pictures through the loaders and judges what comes back. A read takes two steps on one
 * GImage: the header yields the layer descriptions, zeroed 32-bit buffers are attached to them,
 * and the decode fills these; a refused header or an oversized layer ends the read before any
 * buffer exists. Saving goes the other way, from layers with pixels to descriptions added to a new
 * image. On top of this stand the pixel comparison with ImageMagick, the sweeps over cut and
 * altered copies, and the preview checks. Random choices come from a seed or generator of the
 * caller, so that a run can be repeated.
 */
#include "FormatTestSupport.h"

#include "ExifTags.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GPreviewRequest.h"
#include "GStreamReader.h"
#include "TestEnv.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

namespace fmt_test
{
namespace
{
// A preview request for a box of maxWidth x maxHeight pixels.
GPreviewRequest BoxRequest(std::vector<unsigned char>& box, uint32_t maxWidth, uint32_t maxHeight)
{
    // The request points into box without owning it, so the vector must outlive the request, keep
    // its size and hold maxWidth * maxHeight * 4 bytes.
    GPreviewRequest request;
    request.maxWidth = maxWidth;
    request.maxHeight = maxHeight;
    request.pixels = box.data();
    return request;
}

// Attaches buffers as the loader service does, refusing what the program would refuse.
bool AttachBuffers(GImage& image, Decoded& out)
{
    // All sizes are checked before the first buffer is made, so a refused picture leaves
    // out.layers empty.
    for (GLayerDesc& desc : image.GetLayerDescs())
    {
        if (!IsSanePictureSize(desc.width, desc.height))
        {
            out.insaneSize = true;
            return false;
        }
    }
    out.layers.resize(image.GetLayerDescs().size());
    for (size_t i = 0; i < out.layers.size(); ++i)
    {
        // A reference to the image's own description: the decoder finds its target through the
        // pointer set here.
        GLayerDesc& desc = image.GetLayerDescs()[i];
        Layer& layer = out.layers[i];
        // Zeroed, so that pixels a decode leaves unwritten compare and hash the same in every run.
        layer.pixels.assign(size_t(desc.width) * desc.height * 4, 0);
        desc.bitsPerPixel = 32;
        desc.pixels = layer.pixels.data();
    }
    return true;
}

// Called after the decode, whether it succeeded or not, so the values are those the image holds at
// the end. The copied descriptions keep pointing at the buffers in out.layers. Moving a Decoded
// keeps these pointers good, while a copy of it would still point at the pixels of the original.
void TakeDescriptions(GImage& image, Decoded& out)
{
    out.format = image.GetFormat();
    out.hResolution = image.GetHorizontalResolution();
    out.vResolution = image.GetVerticalResolution();
    out.pixelFormat = image.GetPixelFormat();
    for (size_t i = 0; i < out.layers.size(); ++i)
        out.layers[i].desc = image.GetLayerDescs()[i];
}
} // namespace

Decoded DecodeFile(const std::string& path, GImageLoaderPool* pool)
{
    // Declared before the image, so that a pool made here is destroyed after it.
    std::unique_ptr<GImageLoaderPool> own;
    if (!pool)
    {
        own = std::make_unique<GImageLoaderPool>();
        pool = own.get();
    }
    Decoded out;
    std::unique_ptr<GImage> image(pool->NewImage());
    out.headerResult = image->ReadHeader(path.c_str(), nullptr);
    // On this way out decodeResult keeps its 255, so Ok() is false even when the header was read
    // and only the size was refused.
    if (out.headerResult != 0 || !AttachBuffers(*image, out))
        return out;
    out.decodeResult = image->Decode(path.c_str());
    TakeDescriptions(*image, out);
    return out;
}

Decoded DecodeBytes(const std::string& bytes, GImageFormat format)
{
    GImageLoaderPool pool;
    Decoded out;
    // The stream works on this copy, which is declared first so that it outlives both the stream
    // and the image.
    std::string copy = bytes;
    GMemStream stream(copy.data(), int(copy.size()), GStream::AccessRead);
    std::unique_ptr<GImage> image(pool.NewImage());
    out.headerResult = image->ReadHeaderFromStream(stream, format, nullptr);
    if (out.headerResult != 0 || !AttachBuffers(*image, out))
        return out;
    // The header read has moved the position; the decode gets the data from the first byte again.
    stream.Seek(0, GStream::SeekStart);
    out.decodeResult = image->DecodeFromStream(stream);
    TakeDescriptions(*image, out);
    return out;
}

Layer MakeLayer(uint32_t width, uint32_t height, const std::vector<unsigned char>& bgra)
{
    Layer layer;
    layer.pixels = bgra;
    // Short input is filled up with zeros and surplus is cut, so the buffer always fits the size.
    // The pointer below is taken only afterwards, as resizing may move the storage.
    layer.pixels.resize(size_t(width) * height * 4);
    layer.desc.width = width;
    layer.desc.height = height;
    layer.desc.visible = 1;
    layer.desc.bitsPerPixel = 32;
    layer.desc.pixels = layer.pixels.data();
    return layer;
}

unsigned char EncodeFile(const std::string& path, GImageFormat format, std::vector<Layer>& layers,
                         const GParamSet* options, uint32_t hResolution, uint32_t vResolution)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // Comes before the options, which belong to the loader of the chosen format. Without a loader
    // they are passed over.
    image->SetFormat(format);
    if (options && image->GetLoader())
        image->GetLoader()->GetEncodeOptions() = *options;
    image->SetResolution(hResolution, vResolution);
    for (Layer& layer : layers)
    {
        // Set anew because a copied Layer still points at the pixels of its original, as happens
        // when a vector is built from a braced list.
        layer.desc.pixels = layer.pixels.data();
        image->AddLayerDesc(layer.desc);
    }
    return image->Encode(path.c_str());
}

std::string Quote(const std::string& text)
{
    // Inside single quotes the shell treats no character as special, but a quote cannot be escaped
    // there. Each one therefore closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Oracle(const std::string& path, int channels, const std::string& extraArgs)
{
    int status = 0;
    // The [0] takes the first picture of a file and stands inside the quotes, so the shell does
    // not read it as a pattern. extraArgs go in unquoted ahead of the file and may hold several
    // arguments.
    std::string bytes =
        testenv::RunCommand("convert-im6.q16 " + extraArgs + " " + Quote(path + "[0]") + " -depth 8 " +
                                (channels == 4 ? "rgba:-" : "rgb:-") + " 2>/dev/null",
                            &status);
    // Output of a failed run is dropped, so that half a picture is not taken for the expected
    // pixels.
    return status == 0 ? bytes : std::string();
}

bool Convert(const std::string& args)
{
    int status = 0;
    testenv::RunCommand("convert-im6.q16 " + args + " 2>/dev/null", &status);
    return status == 0;
}

::testing::AssertionResult PixelsMatch(const Layer& layer, const std::string& oracle, int channels,
                                       int tolerance)
{
    const size_t count = size_t(layer.desc.width) * layer.desc.height;
    // Checked first because the loop indexes the oracle by the size of the layer. It also catches
    // the empty string that Oracle gives on failure.
    if (oracle.size() != count * channels)
        return ::testing::AssertionFailure()
               << "oracle has " << oracle.size() << " bytes, expected " << count * channels << " for "
               << layer.desc.width << "x" << layer.desc.height;
    size_t bad = 0;
    int worst = 0;
    size_t first = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char* p = &layer.pixels[i * 4];
        const unsigned char* o = reinterpret_cast<const unsigned char*>(oracle.data()) + i * channels;
        // The layer holds blue first and the oracle red first, hence the crossed indices. The
        // largest channel difference counts: ours B 10, G 20, R 30 against R 33, G 20, B 10 gives
        // 3.
        int d = std::max({std::abs(p[2] - o[0]), std::abs(p[1] - o[1]), std::abs(p[0] - o[2]),
                          channels == 4 ? std::abs(p[3] - o[3]) : 0});
        if (d > tolerance)
        {
            if (!bad)
                first = i;
            ++bad;
        }
        worst = std::max(worst, d);
    }
    if (!bad)
        return ::testing::AssertionSuccess();
    // Reached only with a differing pixel, so first is set. Its index is split into column and
    // row: 130 in a picture 50 wide is (30,2).
    const unsigned char* p = &layer.pixels[first * 4];
    const unsigned char* o = reinterpret_cast<const unsigned char*>(oracle.data()) + first * channels;
    return ::testing::AssertionFailure()
           << bad << " of " << count << " pixels differ (worst " << worst << "); first at ("
           << first % layer.desc.width << "," << first / layer.desc.width << "): ours BGRA " << int(p[0])
           << "," << int(p[1]) << "," << int(p[2]) << "," << int(p[3]) << " oracle " << int(o[0]) << ","
           << int(o[1]) << "," << int(o[2]);
}

int RobustnessSweep(const std::string& bytes, GImageFormat format, const std::string& extension,
                    unsigned seed)
{
    GImageLoaderPool pool;
    // The registered loader decides how the cases are fed: from memory if it reads streams, else
    // through a file in a scratch directory.
    GImageLoader* registered = pool.GetLoader(format);
    const bool stream = registered && registered->IsStreamLoader();
    const std::string dir = stream ? std::string() : testenv::MakeScratchDir("sweep");
    int cases = 0;
    // Result codes are not judged, since damaged data may still decode; what fails here is a size
    // beyond the limit. Stream cases get a new pool each, file cases share this one and overwrite
    // the same file.
    auto run = [&](const std::string& data)
    {
        Decoded d;
        if (stream)
            d = DecodeBytes(data, format);
        else
        {
            std::string path = dir + "case." + extension;
            testenv::WriteFile(path, data);
            d = DecodeFile(path, &pool);
        }
        EXPECT_FALSE(d.insaneSize) << "header accepted a size beyond the limit, case " << cases;
        ++cases;
    };
    // Cuts: every length up to 256, then spread over the file.
    for (size_t n = 0; n < bytes.size() && n < 256; ++n)
        run(bytes.substr(0, n));
    // About 200 more cuts at most: 10000 bytes give a step of 50 and 195 cuts from 256 on. With
    // the 256 short cuts and 300 altered copies that makes 751 cases.
    for (size_t step = std::max<size_t>(1, bytes.size() / 200), n = 256; n < bytes.size(); n += step)
        run(bytes.substr(0, n));
    // Flips: random bytes set to random values, more often in the header.
    std::mt19937 random(seed);
    // Empty input is left out because the remainder by its length would divide by zero.
    for (int i = 0; i < 300 && !bytes.empty(); ++i)
    {
        std::string data = bytes;
        int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f)
        {
            // Every second choice on average is limited to the first 128 bytes, so headers are hit
            // often even in long files. A drawn value can equal the old byte.
            size_t span = (random() % 2) ? std::min<size_t>(data.size(), 128) : data.size();
            data[random() % span] = char(random());
        }
        run(data);
    }
    return cases;
}
std::string BigEndian16(uint32_t value)
{
    // Bits above the lower 16 are dropped: 0x12345 gives the bytes 23 45.
    return {char(value >> 8 & 0xff), char(value & 0xff)};
}

std::string BigEndian32(uint32_t value)
{
    // The high half goes first: 0x01020304 gives 01 02 and then 03 04.
    return BigEndian16(value >> 16) + BigEndian16(value & 0xffff);
}

std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& b : bytes)
        b = char(random());
    return bytes;
}

std::string RunsPpm(uint32_t width, uint32_t height, unsigned seed, int colours, int maxRun)
{
    std::mt19937 random(seed);
    // Drawn with another seed than the runs, so the colours do not repeat the sequence that
    // chooses them. Both colours and maxRun must be at least 1, as they serve as divisors.
    const std::string palette = RandomBytes(size_t(colours) * 3, seed + 1);
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    // The index is moved on by the inner loop and counts pixels over the whole picture, so runs
    // cross row ends and the last one is cut at the final pixel. width * height has to fit in 32
    // bits.
    for (uint32_t i = 0; i < width * height;)
    {
        // The remainder is taken before the multiplication: a draw of 17 with 5 colours gives
        // entry 2, bytes 6 to 8. Neighbouring runs can draw the same colour and join into one
        // longer than maxRun.
        const std::string colour = palette.substr(random() % colours * 3, 3);
        for (uint32_t n = 1 + random() % maxRun; n > 0 && i < width * height; --n, ++i)
            out += colour;
    }
    return out;
}

void SweepSoundFiles(const std::vector<std::string>& files, GImageFormat format, const std::string& extension,
                     size_t minSize)
{
    for (const std::string& bytes : files)
    {
        // A file that is too short ends the whole function, while the checks below report a
        // failure and go on.
        ASSERT_GE(bytes.size(), minSize);
        const Decoded d = DecodeBytes(bytes, format);
        EXPECT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_GT(RobustnessSweep(bytes, format, extension), 0);
    }
}

// The generator is the caller's and moves on, so successive calls damage different bytes. step
// must be at least 1 for the cuts to end, and with a count above 0 neither bytes nor window may be
// empty or zero, because both serve as divisors.
void DamagedCopies(const std::string& bytes, std::mt19937& random, size_t step, int count, size_t window,
                   const std::function<void(const std::string&)>& run)
{
    for (size_t n = 0; n < bytes.size(); n += step)
        run(bytes.substr(0, n));
    for (int i = 0; i < count; ++i)
    {
        std::string data = bytes;
        for (int f = 1 + int(random() % 3); f > 0; --f)
        {
            const size_t span = (random() % 2) ? std::min<size_t>(data.size(), window) : data.size();
            data[random() % span] = char(random());
        }
        run(data);
    }
}

void PreviewFits(GImageLoaderPool& pool, std::string data, GImageFormat format, uint32_t maxWidth,
                 uint32_t maxHeight, int readExif)
{
    std::vector<unsigned char> buffer(size_t(maxWidth) * maxHeight * 4);
    GPreviewRequest request = BoxRequest(buffer, maxWidth, maxHeight);
    GMemStream stream(data.data(), int(data.size()), GStream::AccessRead);
    std::unique_ptr<GImage> image(pool.NewImage());
    // A negative value leaves the image's own setting alone; otherwise it has to be set before the
    // header is read.
    if (readExif >= 0)
        image->SetReadExif(static_cast<unsigned char>(readExif));
    // The result code is not looked at: the reported size must stay within the box even if the
    // read fails.
    image->ReadHeaderFromStream(stream, format, &request);
    EXPECT_LE(request.width, maxWidth);
    EXPECT_LE(request.height, maxHeight);
}

void PreviewFileFits(GImageLoaderPool& pool, const std::string& path, const std::string& data,
                     uint32_t maxWidth, uint32_t maxHeight)
{
    testenv::WriteFile(path, data);
    std::vector<unsigned char> buffer(size_t(maxWidth) * maxHeight * 4);
    GPreviewRequest request = BoxRequest(buffer, maxWidth, maxHeight);
    std::unique_ptr<GImage> image(pool.NewImage());
    image->ReadHeader(path.c_str(), &request);
    EXPECT_LE(request.width, maxWidth);
    EXPECT_LE(request.height, maxHeight);
}

void SmallPreviewsOfDamagedCopies(const std::string& bytes, GImageFormat format, std::mt19937& random,
                                  size_t window)
{
    for (int i = 0; i < 150; ++i)
    {
        // The first 50 cases are cuts, from empty to one byte short; the other 100 keep the full
        // length. bytes must not be empty.
        std::string data = i < 50 ? bytes.substr(0, random() % bytes.size()) : bytes;
        if (i >= 50)
            for (int f = 0; f < 3; ++f)
                data[random() % std::min<size_t>(data.size(), i % 2 ? window : data.size())] = char(random());
        // A new pool for every case, so that nothing left from one damaged picture reaches the
        // next.
        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        std::vector<unsigned char> box(7 * 5 * 4);
        GPreviewRequest request = BoxRequest(box, 7, 5);
        GMemStream stream(data.data(), int(data.size()), GStream::AccessRead);
        const unsigned char result = image->ReadHeaderFromStream(stream, format, &request);
        // The size is judged only after a successful read, and then it must also be at least 1 x
        // 1.
        if (result == 0)
        {
            EXPECT_TRUE(request.width >= 1 && request.width <= 7 && request.height >= 1 &&
                        request.height <= 5);
        }
    }
}
::testing::AssertionResult PreviewSamples(const std::string& file, GImageFormat format, uint32_t maxWidth,
                                          uint32_t maxHeight, uint32_t previewWidth, uint32_t previewHeight,
                                          const std::vector<unsigned char>& bgra, uint32_t width,
                                          uint32_t height)
{
    GImageLoaderPool pool;
    std::vector<unsigned char> box(size_t(maxWidth) * maxHeight * 4, 0x77);
    GPreviewRequest request = BoxRequest(box, maxWidth, maxHeight);
    std::string data = file;
    GMemStream stream(data.data(), int(data.size()), GStream::AccessRead);
    std::unique_ptr<GImage> image(pool.NewImage());
    const unsigned char result = image->ReadHeaderFromStream(stream, format, &request);
    if (result != 0)
        return ::testing::AssertionFailure() << "preview read gave " << int(result);
    if (request.width != previewWidth || request.height != previewHeight)
        return ::testing::AssertionFailure() << "preview of " << request.width << "x" << request.height
                                             << ", expected " << previewWidth << "x" << previewHeight;
    // Steps in 16.16 fixed point, as the expected sample is the one at the rounded-down position.
    // 100 pixels shown in 30 give a step of 218453, and preview column 29 takes picture column 96.
    // Rounding the step down keeps the last sample inside the picture; 64 bits keep the shift from
    // overflowing.
    const uint64_t stepX = (uint64_t(width) << 16) / previewWidth;
    const uint64_t stepY = (uint64_t(height) << 16) / previewHeight;
    for (uint32_t y = 0; y < maxHeight; ++y)
        for (uint32_t x = 0; x < maxWidth; ++x)
        {
            const unsigned char* p = &box[(size_t(y) * maxWidth + x) * 4];
            if (y >= previewHeight)
            {
                // Outside the preview nothing is written.
                if (p[0] != 0x77)
                    return ::testing::AssertionFailure()
                           << "written outside the preview at " << x << "," << y;
                continue;
            }
            const unsigned char* s = &bgra[(((y * stepY) >> 16) * width + ((x * stepX) >> 16)) * 4];
            if (p[0] != s[0] || p[1] != s[1] || p[2] != s[2])
                return ::testing::AssertionFailure() << "colour differs at " << x << "," << y;
            // A preview writes the three colours and leaves the fourth byte with the filling.
            if (p[3] != 0x77)
                return ::testing::AssertionFailure() << "alpha written at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

bool RunTool(const std::string& command)
{
    int status = 0;
    testenv::RunCommand(command + " 2>/dev/null", &status);
    return status == 0;
}

void CutAndDamagedPreviews(const std::string& bytes, GImageFormat format, unsigned seed, uint32_t maxWidth,
                           uint32_t maxHeight, size_t window)
{
    GImageLoaderPool pool;
    // Shared by all cases, since its contents are not examined.
    std::vector<unsigned char> box(size_t(maxWidth) * maxHeight * 4);
    auto run = [&](std::string data)
    {
        GPreviewRequest request = BoxRequest(box, maxWidth, maxHeight);
        GMemStream stream(data.data(), int(data.size()), GStream::AccessRead);
        std::unique_ptr<GImage> image(pool.NewImage());
        image->ReadHeaderFromStream(stream, format, &request);
    };
    // The step grows with the length: every length up to 16, then by 2, and by 11 at 160. The
    // beginning is thus covered closely and a long file still takes few cuts.
    for (size_t n = 0; n < bytes.size(); n += 1 + n / 16)
        run(bytes.substr(0, n));
    std::mt19937 random(seed);
    for (int i = 0; i < 150; ++i)
    {
        std::string data = bytes;
        // The range is chosen anew for each byte. bytes and window must both be non-zero in
        // length, as either can be the divisor.
        for (int f = 0; f < 3; ++f)
            data[random() % (random() % 2 ? std::min<size_t>(window, data.size()) : data.size())] =
                char(random());
        run(data);
    }
}
} // namespace fmt_test
