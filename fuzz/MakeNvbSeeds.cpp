// Writes seeds for the NVB fuzz target: the given JPEG files scrambled the way NVB files are
// (so every JPEG variant of the JPEG seeds, EXIF included, reaches the NVB reader), and a picture
// written through the NVB saver. Each seed is checked to load through the NVB loader.
// Usage: make_nvb_seeds FOLDER [JPEG...]
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderNVB.h"
#include "GImageLoaderPool.h"
#include "GNVBStream.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A file that cannot be opened sets the stream's fail bit and gives false. An empty file gives
// true with no bytes.
bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // The test of f comes first, so a failed open never reaches fwrite.
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed before ok is looked at, so a short write still closes it. A failing
    // fclose counts as a failed write, since buffered bytes may only go out then.
    return (f ? std::fclose(f) == 0 : false) && ok;
}

unsigned char SavePicture(const std::string& path)
{
    // 19 x 11 pixels of four bytes make 836 bytes. Byte 9 belongs to pixel 2 and gets 117 + 60 =
    // 177.
    std::vector<unsigned char> pixels(size_t(19) * 11 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 13 + (i / 4) % 7 * 30);
    GLayerDesc desc;
    desc.width = 19;
    desc.height = 11;
    desc.visible = 1;
    desc.bitsPerPixel = 32;
    // The descriptor only points at the vector, which therefore has to live until Encode has
    // returned.
    desc.pixels = pixels.data();
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatNVB);
    image->SetResolution(72, 72);
    image->AddLayerDesc(desc);
    return image->Encode(path.c_str());
}

// The seed goes the fuzz target's way: header, buffer, decode.
bool Loads(const std::string& path)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // A seed recognised as another format counts as a failure too. The size test also makes the
    // access to element 0 below valid.
    if (image->ReadHeader(path.c_str(), nullptr) != LoaderOk || image->GetFormat() != ImageFormatNVB ||
        image->GetLayerDescs().size() != 1)
        return false;
    GLayerDesc& desc = image->GetLayerDescs()[0];
    // The buffer takes its size from the header just read, so ReadHeader has to come before this
    // and Decode after it.
    std::vector<unsigned char> pixels(size_t(desc.width) * desc.height * 4);
    desc.bitsPerPixel = 32;
    desc.pixels = pixels.data();
    return image->Decode(path.c_str()) == LoaderOk;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER [JPEG...]\n", argv[0]);
        return 1;
    }
    const std::string dir = std::string(argv[1]) + "/";
    std::vector<std::string> written;

    const std::string saved = dir + "saver.nvb";
    if (const unsigned char result = SavePicture(saved); result != LoaderOk)
    {
        std::fprintf(stderr, "the NVB saver failed: %d\n", int(result));
        return 1;
    }
    // Only the paths are kept; loading is tested once all files are written.
    written.push_back(saved);

    for (int i = 2; i < argc; ++i)
    {
        std::string bytes;
        if (!ReadFile(argv[i], bytes))
        {
            std::perror(argv[i]);
            return 1;
        }
        // Scramble gets the offset as well as the byte, so the same value can come out differently
        // elsewhere in the file. The cast keeps bytes above 127 from turning negative.
        for (size_t p = 0; p < bytes.size(); ++p)
            bytes[p] = char(GNVBStream::Scramble(static_cast<unsigned char>(bytes[p]), uint32_t(p)));
        std::string name = argv[i];
        // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
        // name.
        name = name.substr(name.find_last_of('/') + 1);
        // Only the last extension is replaced: "exif.1.jpg" becomes "exif.1.nvb", and a name
        // without a dot just gains ".nvb". Inputs need different stems, as equal ones share an
        // output file.
        name = name.substr(0, name.find_last_of('.')) + ".nvb";
        if (!WriteFile(dir + name, bytes))
        {
            std::perror((dir + name).c_str());
            return 1;
        }
        written.push_back(dir + name);
    }

    // A seed that does not load is counted rather than ending the run, so one run names all the
    // bad ones.
    int failures = 0;
    for (const std::string& path : written)
        if (!Loads(path))
        {
            std::fprintf(stderr, "%s does not load\n", path.c_str());
            ++failures;
        }
    return failures ? 1 : 0;
}
