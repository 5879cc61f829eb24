// Writes small pictures through the HNI saver as seeds for the HNI fuzz target: a plain
// background, and one with object layers (negative position, hidden, a 64-byte name, blending).
// Usage: make_hni_seeds FOLDER. Exit status 2 when the saver writes nothing yet.
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderHNI.h"
#include "GImageLoaderPool.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Keeps a descriptor together with the storage its pixels live in. desc.pixels stays unset until
// Save, because the initializer lists in main copy each Layer and a pointer taken earlier would
// still refer to the source's buffer.
struct Layer
{
    GLayerDesc desc;
    std::vector<unsigned char> pixels;
};

Layer MakeLayer(uint32_t width, uint32_t height, int left, int top, const char* name, unsigned seed)
{
    Layer layer;
    // Four bytes a pixel, matching bitsPerPixel 32 below.
    layer.pixels.resize(size_t(width) * height * 4);
    // A pattern that varies by byte, pixel and seed: with seed 1, byte 5 lies in pixel 1 and gets
    // 35 + 31 + 40 = 106.
    for (size_t i = 0; i < layer.pixels.size(); ++i)
        layer.pixels[i] = static_cast<unsigned char>(i * 7 + seed * 31 + (i / 4) % 5 * 40);
    // Some fully transparent zero pixels, which the preview leaves out.
    for (size_t p = 0; p < layer.pixels.size() / 4; p += 5)
        for (int c = 0; c < 4; ++c)
            layer.pixels[p * 4 + c] = 0;
    layer.desc.width = width;
    layer.desc.height = height;
    layer.desc.left = left;
    layer.desc.top = top;
    layer.desc.visible = 1;
    layer.desc.name = name;
    layer.desc.bitsPerPixel = 32;
    return layer;
}

// Returns the loader's own result code, so main can tell a saver that does not encode from one
// that failed. The layers are not const because their pixel pointers are set here.
unsigned char Save(const std::string& path, std::vector<Layer>& layers)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatHNI);
    image->SetResolution(300, 150);
    for (Layer& layer : layers)
    {
        layer.desc.pixels = layer.pixels.data();
        image->AddLayerDesc(layer.desc);
    }
    return image->Encode(path.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    const std::string dir = std::string(argv[1]) + "/";

    std::vector<Layer> plain{MakeLayer(16, 12, 0, 0, "", 1)};
    unsigned char result = Save(dir + "plain.hni", plain);
    if (result == LoaderNoEncode)
    {
        std::fprintf(stderr, "the HNI saver writes nothing yet (result %d)\n", int(result));
        return 2;
    }

    // The second layer starts left of and above the picture, and the third runs from row 8 to 17,
    // past the 14 rows of the first.
    std::vector<Layer> layered{
        MakeLayer(20, 14, 0, 0, "", 2), MakeLayer(6, 5, -3, -2, "Layer 1", 3),
        MakeLayer(4, 9, 12, 8, "hidden", 4),
        MakeLayer(3, 3, 5, 5, "0123456789012345678901234567890123456789012345678901234567890123", 5)};
    // These indexes follow the order of the list above.
    layered[2].desc.visible = 0;
    layered[3].desc.transparency = 40;
    layered[3].desc.mixOperation = 3;
    unsigned char second = Save(dir + "layers.hni", layered);

    // Pixel 0 is among those MakeLayer clears, so this picture is a single transparent pixel.
    std::vector<Layer> single{MakeLayer(1, 1, 0, 0, "", 6)};
    unsigned char third = Save(dir + "one-pixel.hni", single);

    // Tested after all three saves, so the message shows each result.
    if (result != LoaderOk || second != LoaderOk || third != LoaderOk)
    {
        std::fprintf(stderr, "the HNI saver failed: %d %d %d\n", int(result), int(second), int(third));
        return 1;
    }
    return 0;
}
