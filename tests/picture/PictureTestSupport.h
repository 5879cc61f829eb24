// What the picture tests share: painting layers with a pattern, adding painted objects, and
// reading back pixels and selection bytes.
#pragma once
#include "Layer.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "Selection.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace pictest
{

// The colour of pixel (x, y) for a seed; each test picks a pattern that fits what it checks.
using PixelPattern = uint32_t (*)(int seed, int x, int y);

inline void Paint(BV::Layer& layer, int seed, PixelPattern pixelOf)
{
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
            *layer.GetPixels()->GetPixelPtr(x, y) = pixelOf(seed, x, y);
}

// A new object of the picture, painted and inserted on top.
inline BV::Object* AddObject(BV::Picture& picture, const GPoint& position, const GPoint& size, int seed,
                             PixelPattern pixelOf)
{
    BV::Object* object = new BV::Object(position, size, &picture);
    Paint(*object, seed, pixelOf);
    EXPECT_TRUE(picture.InsertLayer(object, -1));
    return object;
}

inline std::vector<uint32_t> PixelsOf(const BV::Layer& layer)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
            pixels.push_back(*layer.GetPixels()->GetPixelPtr(x, y));
    return pixels;
}

inline std::vector<unsigned char> BytesOf(const Selection& selection)
{
    const unsigned char* bits = selection.GetBits();
    return std::vector<unsigned char>(bits, bits + size_t(selection.GetWidth()) * selection.GetHeight());
}

} // namespace pictest
