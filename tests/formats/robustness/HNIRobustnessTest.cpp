/*
 * Runs the HNI reader on damaged copies of files that the encoder has just written. Corpus saves
 * two pictures made of noise layers and returns their bytes, and ForEachDamagedCopy hands
 * shortened and altered versions of them to a callback. The tests built on it differ in the path
 * they take: a full decode, a preview into a small box, and a decode whose header came from the
 * intact file. One more test passes the saved bytes to the shared sweep instead. The random seeds
 * are fixed, so every run sees the same damage.
 */
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoaderHNI.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GPreviewRequest.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
fmt_test::Layer PatternLayer(uint32_t width, uint32_t height, unsigned seed)
{
    // Different seeds give the layers of a picture different pixels.
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size_t(width) * height * 4);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    return fmt_test::MakeLayer(width, height, bytes);
}

// Saved files: a background alone, and a background with a layer at a negative position, a
// hidden one and one whose name fills the 64-byte field.
std::vector<std::string> Corpus()
{
    const std::string dir = testenv::MakeScratchDir("hni");
    std::vector<std::vector<fmt_test::Layer>> pictures;
    pictures.push_back({PatternLayer(5, 3, 1)});
    std::vector<fmt_test::Layer> layered{PatternLayer(16, 12, 2), PatternLayer(7, 5, 3),
                                         PatternLayer(4, 9, 4), PatternLayer(20, 3, 5)};
    // The 7x5 layer begins left of and above the 16x12 background, so only 4 columns and 3 rows of
    // it overlap.
    layered[1].desc.left = -3;
    layered[1].desc.top = -2;
    layered[1].desc.mixOperation = 5;
    layered[1].desc.transparency = 40;
    layered[2].desc.visible = 0;
    layered[3].desc.name = std::string(64, 'n').c_str();
    // Being 20 wide, this layer ends at x = 30, well past the right edge of the background.
    layered[3].desc.left = 10;
    pictures.push_back(layered);
    std::vector<std::string> files;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const std::string path = dir + "corpus" + std::to_string(i) + ".hni";
        // A failed save is recorded but does not stop the loop.
        EXPECT_EQ(fmt_test::EncodeFile(path, ImageFormatHNI, pictures[i], nullptr, 72, 72), 0);
        files.push_back(testenv::ReadFile(path));
    }
    return files;
}

// Every length up to the whole file, then random bytes changed, more often in the header.
void ForEachDamagedCopy(const std::string& bytes, const std::function<void(const std::string&)>& run)
{
    // Tries each length below 200 and every seventh from there on. The uncut file itself is not
    // passed.
    for (size_t n = 0; n < bytes.size(); n += (n < 200 ? 1 : 7))
        run(bytes.substr(0, n));
    std::mt19937 random(17);
    for (int i = 0; i < 300; ++i)
    {
        // Starts from the intact bytes each time, so damage does not add up between rounds.
        std::string data = bytes;
        for (int f = 1 + int(random() % 3); f > 0; --f)
        {
            // About half of the changes fall in the first 100 bytes. The input must not be empty,
            // or the modulo below would divide by zero.
            size_t span = (random() % 2) ? std::min<size_t>(data.size(), 100) : data.size();
            data[random() % span] = char(random());
        }
        run(data);
    }
}

TEST(HNIRobustness, SweepOfSavedFiles)
{
    for (const std::string& bytes : Corpus())
    {
        ASSERT_FALSE(bytes.empty());
        EXPECT_GT(fmt_test::RobustnessSweep(bytes, ImageFormatHNI, "hni"), 0);
    }
}

TEST(HNIRobustness, AcceptedFilesHoldEveryPixelTheyDescribe)
{
    // What the header read asks the caller to allocate never exceeds the file itself.
    for (const std::string& bytes : Corpus())
        ForEachDamagedCopy(bytes,
                           [](const std::string& data)
                           {
                               fmt_test::Decoded d = fmt_test::DecodeBytes(data, ImageFormatHNI);
                               // Checked before the result code, so it covers refused files too.
                               EXPECT_FALSE(d.insaneSize);
                               if (d.headerResult != 0)
                                   return;
                               // Summed in 64 bits, since 65536 x 65536 x 4 would wrap to 0 in 32.
                               // The four intact layers come to 768 + 140 + 144 + 240 = 1292
                               // bytes.
                               uint64_t described = 0;
                               for (const fmt_test::Layer& layer : d.layers)
                                   described += uint64_t(layer.desc.width) * layer.desc.height * 4;
                               EXPECT_LE(described, data.size());
                           });
}

TEST(HNIRobustness, PreviewOfDamagedFiles)
{
    GImageLoaderPool pool;
    for (const std::string& bytes : Corpus())
        ForEachDamagedCopy(bytes,
                           [&](const std::string& data)
                           {
                               std::string copy = data;
                               GMemStream stream(copy.data(), int(copy.size()), GStream::AccessRead);
                               // Exactly 140 bytes, with unequal sides so that swapping width and
                               // height would show up in the checks.
                               std::vector<unsigned char> box(7 * 5 * 4);
                               GPreviewRequest request;
                               request.maxWidth = 7;
                               request.maxHeight = 5;
                               request.pixels = box.data();
                               std::unique_ptr<GImage> image(pool.NewImage());
                               if (image->ReadHeaderFromStream(stream, ImageFormatHNI, &request) == 0)
                               {
                                   EXPECT_GE(request.width, 1u);
                                   EXPECT_LE(request.width, 7u);
                                   EXPECT_LE(request.height, 5u);
                               }
                           });
}

TEST(HNIRobustness, DecodeOfAFileThatChangedAfterItsHeaderWasRead)
{
    GImageLoaderPool pool;
    for (const std::string& bytes : Corpus())
        ForEachDamagedCopy(
            bytes,
            [&](const std::string& data)
            {
                std::unique_ptr<GImage> image(pool.NewImage());
                std::string original = bytes;
                GMemStream headerStream(original.data(), int(original.size()), GStream::AccessRead);
                // Leaves only the lambda when it fails; the remaining copies still run.
                ASSERT_EQ(image->ReadHeaderFromStream(headerStream, ImageFormatHNI, nullptr), 0);
                std::vector<std::vector<unsigned char>> buffers;
                for (GLayerDesc& desc : image->GetLayerDescs())
                {
                    // The buffers are sized by the intact header, whatever the damaged data says
                    // later. Growing the outer vector moves the inner ones without relocating
                    // their storage, so pixel pointers already handed out stay valid.
                    buffers.emplace_back(size_t(desc.width) * desc.height * 4);
                    desc.bitsPerPixel = 32;
                    desc.pixels = buffers.back().data();
                }
                std::string copy = data;
                GMemStream stream(copy.data(), int(copy.size()), GStream::AccessRead);
                // The result is ignored because damaged pixels may decode or be refused. What
                // counts is that the call returns and keeps to the buffers set up above.
                image->DecodeFromStream(stream);
            });
}
} // namespace
