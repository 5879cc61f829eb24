#include "FormatTestSupport.h"

#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GStreamReader.h"
#include "TestEnv.h"

#include <cstdlib>
#include <memory>
#include <random>

namespace fmt_test
{
namespace
{
// Attaches buffers as the loader service does, refusing what the program would refuse.
bool AttachBuffers(GImage& image, Decoded& out)
{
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
        GLayerDesc& desc = image.GetLayerDescs()[i];
        Layer& layer = out.layers[i];
        layer.pixels.assign(size_t(desc.width) * desc.height * 4, 0);
        desc.bitsPerPixel = 32;
        desc.pixels = layer.pixels.data();
    }
    return true;
}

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
    std::unique_ptr<GImageLoaderPool> own;
    if (!pool)
    {
        own = std::make_unique<GImageLoaderPool>();
        pool = own.get();
    }
    Decoded out;
    std::unique_ptr<GImage> image(pool->NewImage());
    out.headerResult = image->ReadHeader(path.c_str(), nullptr);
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
    std::string copy = bytes;
    GMemStream stream(copy.data(), int(copy.size()), GStream::AccessRead);
    std::unique_ptr<GImage> image(pool.NewImage());
    out.headerResult = image->ReadHeaderFromStream(stream, format, nullptr);
    if (out.headerResult != 0 || !AttachBuffers(*image, out))
        return out;
    stream.Seek(0, GStream::SeekStart);
    out.decodeResult = image->DecodeFromStream(stream);
    TakeDescriptions(*image, out);
    return out;
}

Layer MakeLayer(uint32_t width, uint32_t height, const std::vector<unsigned char>& bgra)
{
    Layer layer;
    layer.pixels = bgra;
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
    image->SetFormat(format);
    if (options && image->GetLoader())
        image->GetLoader()->GetEncodeOptions() = *options;
    image->SetResolution(hResolution, vResolution);
    for (Layer& layer : layers)
    {
        layer.desc.pixels = layer.pixels.data();
        image->AddLayerDesc(layer.desc);
    }
    return image->Encode(path.c_str());
}

bool HaveTool(const std::string& name)
{
    int status = 0;
    testenv::RunCommand("command -v " + Quote(name) + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Oracle(const std::string& path, int channels, const std::string& extraArgs)
{
    int status = 0;
    std::string bytes = testenv::RunCommand("convert-im6.q16 " + extraArgs + " " + Quote(path + "[0]") +
                                                " -depth 8 " + (channels == 4 ? "rgba:-" : "rgb:-") +
                                                " 2>/dev/null",
                                            &status);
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
    if (oracle.size() != count * channels)
        return ::testing::AssertionFailure() << "oracle has " << oracle.size() << " bytes, expected "
                                             << count * channels << " for " << layer.desc.width << "x"
                                             << layer.desc.height;
    size_t bad = 0;
    int worst = 0;
    size_t first = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char* p = &layer.pixels[i * 4];
        const unsigned char* o = reinterpret_cast<const unsigned char*>(oracle.data()) + i * channels;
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
    const unsigned char* p = &layer.pixels[first * 4];
    const unsigned char* o = reinterpret_cast<const unsigned char*>(oracle.data()) + first * channels;
    return ::testing::AssertionFailure()
           << bad << " of " << count << " pixels differ (worst " << worst << "); first at (" << first % layer.desc.width
           << "," << first / layer.desc.width << "): ours BGRA " << int(p[0]) << "," << int(p[1]) << ","
           << int(p[2]) << "," << int(p[3]) << " oracle " << int(o[0]) << "," << int(o[1]) << "," << int(o[2]);
}

int RobustnessSweep(const std::string& bytes, GImageFormat format, const std::string& extension, unsigned seed)
{
    GImageLoaderPool pool;
    GImageLoader* registered = pool.GetLoader(format);
    const bool stream = registered && registered->IsStreamLoader();
    const std::string dir = stream ? std::string() : testenv::MakeScratchDir("sweep");
    int cases = 0;
    auto run = [&](const std::string& data) {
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
    for (size_t step = std::max<size_t>(1, bytes.size() / 200), n = 256; n < bytes.size(); n += step)
        run(bytes.substr(0, n));
    // Flips: random bytes set to random values, more often in the header.
    std::mt19937 random(seed);
    for (int i = 0; i < 300 && !bytes.empty(); ++i)
    {
        std::string data = bytes;
        int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f)
        {
            size_t span = (random() % 2) ? std::min<size_t>(data.size(), 128) : data.size();
            data[random() % span] = char(random());
        }
        run(data);
    }
    return cases;
}
} // namespace fmt_test
