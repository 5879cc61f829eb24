// A small command-line driver that runs one whole operation the way the program does it, so that
// bench/compare.sh can time it as a whole process (start, file, memory, work, exit) beside a
// reference tool doing the same on the same file:
//   bench-cli decode FILE                    header and decode into one pixel map per layer
//   bench-cli scale FILE PERCENT OUT.raw     decode, linear resampling, raw 32-bit pixels out
//   bench-cli rotate FILE OUT.raw            decode, a quarter turn, raw 32-bit pixels out
//   bench-cli flatten BG L1 L2 OUT.raw       three layers (the upper two half transparent), flattened
//   bench-cli jpeg-encode FILE OUT.jpg       decode, then the JPEG saver at quality 90
//   bench-cli open FILE                      the loader service opens the file as a picture
//   bench-cli save-jpeg FILE OUT.jpg         the loader service opens the file, then saves the
//                                            picture as JPEG at quality 90
//   bench-cli png-encode FILE OUT.png rgb|rgba   decode, then the PNG saver with or without alpha
//   bench-cli save-png FILE OUT.png          the loader service opens the file and saves it as PNG
//                                            with its stored options (RGBA, as the format has it)
//   bench-cli effect NAME FILE OUT.raw       decode, then the effect's Apply on the whole picture
//                                            from a copy of it (as a layer's effect maps start),
//                                            raw 32-bit pixels out; NAME: gauss5, brightcontrast,
//                                            emboss, motion27
//   bench-cli scale-picture FILE PERCENT OUT.raw    the picture document scaled (selection and
//                                            background), raw 32-bit pixels out
//   bench-cli rotate-picture FILE DEGREES OUT.raw   the picture document turned by an angle
//   bench-cli pipeline FILE OUT.jpg          open, crop a tenth off each side, scale to 90 %, save
//                                            as JPEG at quality 90, each step as the picture does it
//   bench-cli start                          nothing: the cost of starting the process
// Pixel maps take their storage from one memory service, as the Core sets it up at start-up.
// Exit status 0 on success; a failure is reported on stderr.
#include "FxBrightContrast.h"
#include "FxEmboss.h"
#include "FxGaussBlur.h"
#include "FxMotionBlur.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPNG.h"
#include "GImageLoaderPool.h"
#include "GParamSet.h"
#include "Layer.h"
#include "LoaderSrv.h"
#include "MemSrv.h"
#include "Object.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

GImageLoaderPool& Pool()
{
    static GImageLoaderPool pool;
    return pool;
}

bool Fail(const std::string& what)
{
    std::fprintf(stderr, "bench-cli: %s\n", what.c_str());
    return false;
}

// Reads the header, asks for a buffer per layer and decodes into them.
using BufferFor = std::function<unsigned char*(size_t index, int width, int height)>;

bool DecodeInto(const std::string& path, const BufferFor& bufferFor)
{
    std::unique_ptr<GImage> image(Pool().NewImage());
    unsigned char result = image->ReadHeader(path.c_str(), nullptr);
    if (result != LoaderOk)
        return Fail(path + ": ReadHeader answered " + std::to_string(result));
    size_t index = 0;
    for (GLayerDesc& desc : image->GetLayerDescs())
    {
        unsigned char* pixels = bufferFor(index++, int(desc.width), int(desc.height));
        if (!pixels)
            return Fail(path + ": no buffer for a layer of " + std::to_string(desc.width) + " x " +
                        std::to_string(desc.height));
        desc.bitsPerPixel = 32;
        desc.pixels = pixels;
    }
    result = image->Decode(path.c_str());
    if (result != LoaderOk)
        return Fail(path + ": Decode answered " + std::to_string(result));
    return true;
}

// The picture's first layer as a pixel map of the memory service.
std::unique_ptr<PixMapARGB32> DecodeMap(const std::string& path)
{
    std::vector<std::unique_ptr<PixMapARGB32>> maps;
    const bool ok = DecodeInto(path,
                               [&](size_t, int width, int height)
                               {
                                   maps.push_back(std::make_unique<PixMapARGB32>(GPoint(width, height)));
                                   return maps.back()->GetBits();
                               });
    if (!ok || maps.empty())
        return nullptr;
    return std::move(maps.front());
}

bool WriteRaw(const PixMapARGB32& map, const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return Fail(path + ": " + std::strerror(errno));
    const unsigned char* data = map.GetBits();
    size_t left = size_t(map.GetByteSize());
    while (left > 0)
    {
        const ssize_t n = write(fd, data, left);
        if (n <= 0)
        {
            close(fd);
            return Fail(path + ": write failed");
        }
        data += n;
        left -= size_t(n);
    }
    return close(fd) == 0 || Fail(path + ": close failed");
}

bool Decode(const std::string& path)
{
    std::vector<std::unique_ptr<PixMapARGB32>> maps;
    return DecodeInto(path,
                      [&](size_t, int width, int height)
                      {
                          maps.push_back(std::make_unique<PixMapARGB32>(GPoint(width, height)));
                          return maps.back()->GetBits();
                      });
}

bool Scale(const std::string& path, int percent, const std::string& out)
{
    std::unique_ptr<PixMapARGB32> map = DecodeMap(path);
    if (!map)
        return false;
    const GPoint size = map->GetSize();
    const GPoint target(std::max(1, size.x * percent / 100), std::max(1, size.y * percent / 100));
    if (!map->ScaleTo(target, 1, nullptr))
        return Fail("ScaleTo failed");
    return WriteRaw(*map, out);
}

bool Rotate(const std::string& path, const std::string& out)
{
    std::unique_ptr<PixMapARGB32> map = DecodeMap(path);
    if (!map)
        return false;
    if (!map->Rotate90())
        return Fail("Rotate90 failed");
    return WriteRaw(*map, out);
}

bool Flatten(const std::string& background, const std::string& first, const std::string& second,
             const std::string& out)
{
    std::unique_ptr<BV::Picture> picture;
    const bool ok = DecodeInto(background,
                               [&](size_t index, int width, int height) -> unsigned char*
                               {
                                   if (index != 0)
                                       return nullptr;
                                   picture = std::make_unique<BV::Picture>(GPoint(width, height));
                                   return picture->GetLayer(0)->GetPixels()->GetBits();
                               });
    if (!ok)
        return false;
    for (const std::string& path : {first, second})
    {
        auto object = std::make_unique<BV::Object>(GPoint(0, 0), picture->GetLayer(0)->GetPixels()->GetSize(),
                                                   picture.get());
        const GPoint size = object->GetPixels()->GetSize();
        const bool decoded = DecodeInto(path,
                                        [&](size_t index, int width, int height) -> unsigned char*
                                        {
                                            if (index != 0 || width != size.x || height != size.y)
                                                return nullptr;
                                            return object->GetPixels()->GetBits();
                                        });
        if (!decoded)
            return false;
        object->SetTransparency(50);
        if (!picture->InsertLayer(object.get(), -1))
            return Fail("InsertLayer failed");
        object.release(); // the picture owns it now
    }
    if (!picture->FlattenLayers())
        return Fail("FlattenLayers failed");
    return WriteRaw(*picture->GetLayer(0)->GetPixels(), out);
}

bool EncodeJpeg(const std::string& path, const std::string& out)
{
    std::unique_ptr<PixMapARGB32> map = DecodeMap(path);
    if (!map)
        return false;
    std::unique_ptr<GImage> image(Pool().NewImage());
    image->SetFormat(ImageFormatJPG);
    image->SetResolution(72, 72);
    if (GParamSet* options = image->GetEncodeOptions())
        options->SetInt("Quality", 90);
    GLayerDesc desc;
    desc.width = uint32_t(map->GetSize().x);
    desc.height = uint32_t(map->GetSize().y);
    desc.visible = 1;
    desc.bitsPerPixel = 32;
    desc.pixels = map->GetBits();
    image->AddLayerDesc(desc);
    const unsigned char result = image->Encode(out.c_str());
    return result == LoaderOk || Fail("Encode answered " + std::to_string(result));
}

// The loader service as the program makes it; its settings go to a file of the temporary folder.
LoaderSrv& Service()
{
    static LoaderSrv service(
        []
        {
            const char* tmp = std::getenv("TMPDIR");
            return GFileName(
                (std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-cli-ImportExport.ini").c_str());
        }());
    return service;
}

std::unique_ptr<BV::Picture> Open(const std::string& path)
{
    BV::Picture* picture = nullptr;
    const unsigned char result = Service().Load(GFileName(path.c_str()), picture, 0, false, false, nullptr);
    if (result != 0)
        Fail(path + ": Load answered " + std::to_string(result) + ", " +
             Service().GetLastReasonText().GetData());
    return std::unique_ptr<BV::Picture>(picture);
}

bool SaveJpeg(const std::string& path, const std::string& out)
{
    std::unique_ptr<BV::Picture> picture = Open(path);
    if (!picture)
        return false;
    GParamSet params;
    params.SetInt("Quality", 90);
    const unsigned char result =
        Service().Save(GFileName(out.c_str()), picture.get(), ImageFormatJPG, &params, true, false);
    return result == 0 || Fail("Save answered " + std::to_string(result));
}

bool EncodePng(const std::string& path, const std::string& out, bool alpha)
{
    std::unique_ptr<PixMapARGB32> map = DecodeMap(path);
    if (!map)
        return false;
    std::unique_ptr<GImage> image(Pool().NewImage());
    image->SetFormat(ImageFormatPNG);
    image->SetResolution(72, 72);
    if (GParamSet* options = image->GetEncodeOptions())
        options->SetBool("EncodeAlpha", alpha);
    GLayerDesc desc;
    desc.width = uint32_t(map->GetSize().x);
    desc.height = uint32_t(map->GetSize().y);
    desc.visible = 1;
    desc.bitsPerPixel = 32;
    desc.pixels = map->GetBits();
    image->AddLayerDesc(desc);
    const unsigned char result = image->Encode(out.c_str());
    return result == LoaderOk || Fail("Encode answered " + std::to_string(result));
}

bool SavePng(const std::string& path, const std::string& out)
{
    std::unique_ptr<BV::Picture> picture = Open(path);
    if (!picture)
        return false;
    const unsigned char result =
        Service().Save(GFileName(out.c_str()), picture.get(), ImageFormatPNG, nullptr, true, false);
    return result == 0 || Fail("Save answered " + std::to_string(result));
}

// The effects of the comparison with the parameters of the effect benchmarks.
std::unique_ptr<Effect> MakeEffect(const std::string& name)
{
    if (name == "gauss5")
    {
        auto effect = std::make_unique<FxGaussBlur>();
        effect->InitParams(false);
        effect->Sigma = 5.0f;
        return effect;
    }
    if (name == "brightcontrast")
    {
        auto effect = std::make_unique<FxBrightContrast>();
        effect->InitParams(false);
        effect->Brightness = 20;
        effect->Contrast = 30;
        effect->Gamma = 1.4f;
        return effect;
    }
    if (name == "emboss")
    {
        auto effect = std::make_unique<FxEmboss>();
        effect->InitParams(false);
        return effect;
    }
    if (name == "motion27")
    {
        auto effect = std::make_unique<FxMotionBlur>();
        effect->InitParams(false);
        effect->Distance = 27;
        effect->Degree = 0;
        return effect;
    }
    return nullptr;
}

bool ApplyEffect(const std::string& name, const std::string& path, const std::string& out)
{
    std::unique_ptr<Effect> effect = MakeEffect(name);
    if (!effect)
        return Fail("unknown effect " + name);
    std::unique_ptr<PixMapARGB32> source = DecodeMap(path);
    if (!source)
        return false;
    // A layer's effect maps both start as copies of its pixels.
    PixMapARGB32 destination(*source);
    const GPoint size = source->GetSize();
    const int result = effect->Apply(GRect(0, 0, size.x, size.y), destination, *source, nullptr);
    if (result != kEffectDone)
        return Fail("Apply answered " + std::to_string(result));
    effect->ProgressEnd();
    return WriteRaw(destination, out);
}

// The picture document of the file's first layer.
std::unique_ptr<BV::Picture> DecodePicture(const std::string& path)
{
    std::unique_ptr<BV::Picture> picture;
    const bool ok = DecodeInto(path,
                               [&](size_t index, int width, int height) -> unsigned char*
                               {
                                   if (index != 0)
                                       return nullptr;
                                   picture = std::make_unique<BV::Picture>(GPoint(width, height));
                                   return picture->GetLayer(0)->GetPixels()->GetBits();
                               });
    return ok ? std::move(picture) : nullptr;
}

bool ScalePicture(const std::string& path, int percent, const std::string& out)
{
    std::unique_ptr<BV::Picture> picture = DecodePicture(path);
    if (!picture)
        return false;
    const GPoint size = picture->GetSize();
    if (!picture->Scale(GPoint(std::max(1, size.x * percent / 100), std::max(1, size.y * percent / 100)), 1))
        return Fail("Scale failed");
    return WriteRaw(*picture->GetLayer(0)->GetPixels(), out);
}

bool RotatePicture(const std::string& path, double degrees, const std::string& out)
{
    std::unique_ptr<BV::Picture> picture = DecodePicture(path);
    if (!picture)
        return false;
    if (!picture->ApplyRotation(false, degrees * std::acos(-1.0) / 180.0))
        return Fail("ApplyRotation failed");
    return WriteRaw(*picture->GetLayer(0)->GetPixels(), out);
}

bool Pipeline(const std::string& path, const std::string& out)
{
    std::unique_ptr<BV::Picture> picture = Open(path);
    if (!picture)
        return false;
    const GPoint size = picture->GetSize();
    if (!picture->Crop(GRect(size.x / 10, size.y / 10, size.x - size.x / 10, size.y - size.y / 10)))
        return Fail("Crop failed");
    const GPoint cropped = picture->GetSize();
    if (!picture->Scale(GPoint(std::max(1, cropped.x * 9 / 10), std::max(1, cropped.y * 9 / 10)), 1))
        return Fail("Scale failed");
    GParamSet params;
    params.SetInt("Quality", 90);
    const unsigned char result =
        Service().Save(GFileName(out.c_str()), picture.get(), ImageFormatJPG, &params, true, false);
    return result == 0 || Fail("Save answered " + std::to_string(result));
}

int Usage()
{
    std::fprintf(stderr, "usage: bench-cli decode FILE\n"
                         "       bench-cli scale FILE PERCENT OUT.raw\n"
                         "       bench-cli rotate FILE OUT.raw\n"
                         "       bench-cli flatten BACKGROUND LAYER1 LAYER2 OUT.raw\n"
                         "       bench-cli jpeg-encode FILE OUT.jpg\n"
                         "       bench-cli open FILE\n"
                         "       bench-cli save-jpeg FILE OUT.jpg\n"
                         "       bench-cli png-encode FILE OUT.png rgb|rgba\n"
                         "       bench-cli save-png FILE OUT.png\n"
                         "       bench-cli effect gauss5|brightcontrast|emboss|motion27 FILE OUT.raw\n"
                         "       bench-cli scale-picture FILE PERCENT OUT.raw\n"
                         "       bench-cli rotate-picture FILE DEGREES OUT.raw\n"
                         "       bench-cli pipeline FILE OUT.jpg\n"
                         "       bench-cli start\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // As the Core does at start-up, before any pixel map is made.
    static MemSrv memory;
    PixMapARGB32::SetMemSrv(&memory);
    PixChannel::SetMemSrv(&memory);

    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string& command = args[0];
    try
    {
        bool ok;
        if (command == "decode" && args.size() == 2)
            ok = Decode(args[1]);
        else if (command == "scale" && args.size() == 4 && std::atoi(args[2].c_str()) > 0)
            ok = Scale(args[1], std::atoi(args[2].c_str()), args[3]);
        else if (command == "rotate" && args.size() == 3)
            ok = Rotate(args[1], args[2]);
        else if (command == "flatten" && args.size() == 5)
            ok = Flatten(args[1], args[2], args[3], args[4]);
        else if (command == "jpeg-encode" && args.size() == 3)
            ok = EncodeJpeg(args[1], args[2]);
        else if (command == "open" && args.size() == 2)
            ok = Open(args[1]) != nullptr;
        else if (command == "save-jpeg" && args.size() == 3)
            ok = SaveJpeg(args[1], args[2]);
        else if (command == "png-encode" && args.size() == 4 && (args[3] == "rgb" || args[3] == "rgba"))
            ok = EncodePng(args[1], args[2], args[3] == "rgba");
        else if (command == "save-png" && args.size() == 3)
            ok = SavePng(args[1], args[2]);
        else if (command == "effect" && args.size() == 4)
            ok = ApplyEffect(args[1], args[2], args[3]);
        else if (command == "scale-picture" && args.size() == 4 && std::atoi(args[2].c_str()) > 0)
            ok = ScalePicture(args[1], std::atoi(args[2].c_str()), args[3]);
        else if (command == "rotate-picture" && args.size() == 4)
            ok = RotatePicture(args[1], std::atof(args[2].c_str()), args[3]);
        else if (command == "pipeline" && args.size() == 3)
            ok = Pipeline(args[1], args[2]);
        else if (command == "start" && args.size() == 1)
            ok = true;
        else
            return Usage();
        return ok ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        Fail(std::string("exception: ") + e.what());
    }
    catch (...)
    {
        Fail("exception");
    }
    return 1;
}
