/*
 * Moves pictures between files and 32-bit pixel maps through the image library. Reading goes in
 * two steps: the header gives the layer sizes, then the caller's buffers are attached to the layer
 * descriptions and the decoder fills them. A mask is read as an ordinary picture and reduced to
 * one byte per pixel. Writing attaches the finished map to a single layer and encodes it. Failures
 * the code detects come back as a null or false result with a message that starts with the path.
 */
#include "DriverPictures.h"

#include "GEx.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPool.h"
#include "GStreamReader.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <new>
#include <vector>

std::unique_ptr<PixMapARGB32> ReadDriverPicture(const std::string& path, std::string& error)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    const unsigned char header = image->ReadHeader(path.c_str(), nullptr);
    if (header != 0 || image->GetLayerDescs().empty())
    {
        error = path + ": not a readable picture (header result " + std::to_string(header) + ")";
        return nullptr;
    }
    // This is a reference to the image's own list, so the depth and buffers set below are what
    // Decode sees.
    GLayerDescs& descs = image->GetLayerDescs();
    // Every layer is checked before anything is allocated, because the later ones get buffers too;
    // one bad layer refuses the whole file.
    for (const GLayerDesc& desc : descs)
    {
        if (desc.width == 0 || desc.height == 0 || !IsSanePictureSize(desc.width, desc.height))
        {
            error = path + ": a layer of " + std::to_string(desc.width) + "x" + std::to_string(desc.height) +
                    " pixels is beyond what the program accepts";
            return nullptr;
        }
    }
    std::unique_ptr<PixMapARGB32> picture;
    // Later layers are decoded too (the loaders fill every description) and then dropped.
    std::vector<std::vector<unsigned char>> others(descs.size());
    try
    {
        picture = std::make_unique<PixMapARGB32>(GPoint(int(descs[0].width), int(descs[0].height)));
        for (size_t i = 0; i < descs.size(); ++i)
        {
            descs[i].bitsPerPixel = 32;
            if (i == 0)
                descs[i].pixels = picture->GetBits();
            else
            {
                // Widening to size_t first keeps the byte count from wrapping in 32 bits. The
                // outer vector already has its final size, so the stored pointers stay valid until
                // Decode.
                others[i].assign(size_t(descs[i].width) * descs[i].height * 4, 0);
                descs[i].pixels = others[i].data();
            }
        }
    }
    catch (const GEx&)
    {
        error = path + ": no memory for the picture";
        return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        error = path + ": no memory for the picture";
        return nullptr;
    }
    const unsigned char decoded = image->Decode(path.c_str());
    if (decoded != 0)
    {
        error = path + ": the picture cannot be decoded (result " + std::to_string(decoded) + ")";
        return nullptr;
    }
    return picture;
}

std::unique_ptr<PixChannel> ReadDriverMask(const std::string& path, std::string& error)
{
    std::unique_ptr<PixMapARGB32> picture = ReadDriverPicture(path, error);
    if (!picture)
        return nullptr;
    std::unique_ptr<PixChannel> mask;
    try
    {
        mask = std::make_unique<PixChannel>(picture->GetSize());
    }
    catch (const GEx&)
    {
        error = path + ": no memory for the mask";
        return nullptr;
    }
    const unsigned char* from = picture->GetBits();
    unsigned char* to = mask->GetBits();
    const size_t count = size_t(picture->GetSize().x) * size_t(picture->GetSize().y);
    // Adding 1 before dividing by 3 rounds to the nearest value: a sum of 31 gives 10, 32 gives
    // 11, and 765 gives 255, so white stays full. The fourth byte of each pixel is skipped, so
    // alpha has no effect on the mask.
    for (size_t i = 0; i < count; ++i, from += 4)
        to[i] = (unsigned char)((from[0] + from[1] + from[2] + 1) / 3);
    return mask;
}

bool WriteDriverPicture(const std::string& path, const PixMapARGB32& picture, std::string& error)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImageLoader> loader(pool.CreateLoaderForFile(path.c_str()));
    // The loader is created only to learn the format from the file name; the encoding itself is
    // done by the image below.
    if (!loader || !pool.IsExportFormat(loader->GetFormat()))
    {
        error = path + ": the program cannot write pictures of that file extension";
        return false;
    }
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(loader->GetFormat());
    GLayerDesc desc;
    desc.width = uint32_t(picture.GetSize().x);
    desc.height = uint32_t(picture.GetSize().y);
    desc.visible = 1;
    desc.bitsPerPixel = 32;
    // The layer points at the caller's pixels without copying them here, so the map has to stay
    // alive until Encode returns.
    desc.pixels = picture.GetBits();
    image->AddLayerDesc(desc);
    const unsigned char encoded = image->Encode(path.c_str());
    if (encoded != 0)
    {
        error = path + ": the picture cannot be written (result " + std::to_string(encoded) + ")";
        return false;
    }
    return true;
}
