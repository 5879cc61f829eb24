// A libFuzzer target for one picture decoder, compiled once per format with FUZZ_FORMAT set to the
// format's id and FUZZ_LOADER_HEADER naming the header that declares it. Each input goes the way
// the loader service takes a file: a header read, buffers for every layer description, the decode;
// and a second header read with a preview request, as the file browser makes it. File loaders get
// the input as a temporary file in TMPDIR, removed after each input.
//
// The last input byte also picks the caller's choices (decode options, preview box); the decoder
// still sees it as part of the file. Beyond what the sanitizers catch, a header that passes with a
// size the program refuses to allocate, or a preview larger than its box, is a finding. Pictures
// of more than 2^24 pixels are checked but not decoded, to keep the executions fast.
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderBMP.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "GStreamReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef FUZZ_FORMAT
#error "FUZZ_FORMAT must name the format id"
#endif
#include FUZZ_LOADER_HEADER

// Text in metafiles starts fontconfig, whose configuration lives until the process ends: not a
// leak of the decoders.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace
{
constexpr GImageFormat kFormat = FUZZ_FORMAT;
// Pixels of all layers together beyond which an input is not decoded (64 MB of buffers).
constexpr uint64_t kDecodePixelBudget = uint64_t(1) << 24;

[[noreturn]] void Finding(const char* what, uint32_t width, uint32_t height)
{
    std::fprintf(stderr, "FINDING: %s (%u x %u)\n", what, unsigned(width), unsigned(height));
    std::fflush(stderr);
    __builtin_trap();
}

GImageLoaderPool& Pool()
{
    static GImageLoaderPool pool;
    return pool;
}

bool IsStreamFormat()
{
    static const bool stream = []
    {
        bool answer = false;
        if (!Pool().IsStreamLoader(kFormat, answer))
        {
            std::fprintf(stderr, "no loader of format %d\n", int(kFormat));
            std::abort();
        }
        return answer;
    }();
    return stream;
}

// The file a file loader is given: one per process, so parallel fuzzers never share it.
const std::string& TempFileName()
{
    static const std::string name = []
    {
        const char* dir = std::getenv("TMPDIR");
        GString extension = Pool().GetLoader(kFormat)->GetFirstExtension();
        return std::string(dir && *dir ? dir : "/tmp") + "/brovista-fuzz-" + std::to_string(getpid()) + "." +
               extension.GetData();
    }();
    return name;
}

void WriteTempFile(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(TempFileName().c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
    {
        std::perror(TempFileName().c_str());
        std::abort();
    }
}

// The caller's choices that the loader service or the user would make.
void SetDecodeOptions(GImage& image, uint8_t choice)
{
    GParamSet* options = image.GetDecodeOptions();
    if (!options)
        return;
    if (kFormat == ImageFormatBMP)
    {
        options->SetBool("DecodeAlpha", choice & 1);
        options->SetBool("InverseAlpha", choice & 2);
    }
    if (kFormat == ImageFormatPCD)
        options->SetInt("Resolution", 1 + choice % 5);
}

// The loader service sets the Photo CD layer to the chosen resolution, turned like the picture.
void SetPhotoCdSize(GImage& image, uint8_t choice)
{
    static const uint32_t sizes[5][2] = {{192, 128}, {384, 256}, {768, 512}, {1536, 1024}, {3072, 2048}};
    GLayerDescs& descs = image.GetLayerDescs();
    if (descs.empty())
        return;
    const bool portrait = descs[0].height > descs[0].width;
    const uint32_t* size = sizes[choice % 5];
    descs[0].width = portrait ? size[1] : size[0];
    descs[0].height = portrait ? size[0] : size[1];
}

// The loader service shows progress while decoding; the decoders' progress paths run too.
class Progress : public GProgressListener
{
  public:
    void progressBegin(int total) override { m_total = total; }
    bool progressStep(int index) override
    {
        m_last = index;
        return true;
    }
    void progressEnd() override {}

  private:
    volatile int m_total = 0;
    volatile int m_last = 0;
};

unsigned char ReadHeader(GImage& image, const uint8_t* data, size_t size, GPreviewRequest* request)
{
    if (!IsStreamFormat())
        return image.ReadHeader(TempFileName().c_str(), request);
    std::vector<uint8_t> copy(data, data + size);
    GMemStream stream(copy.data(), int(size), GStream::AccessRead);
    return image.ReadHeaderFromStream(stream, kFormat, request);
}

void HeaderAndDecode(const uint8_t* data, size_t size, uint8_t choice)
{
    std::unique_ptr<GImage> image(Pool().NewImage());
    if (ReadHeader(*image, data, size, nullptr) != LoaderOk)
        return;
    SetDecodeOptions(*image, choice);
    if (kFormat == ImageFormatPCD)
        SetPhotoCdSize(*image, choice);

    // A small file may rightly describe a big run-length picture, but filling hundreds of
    // megabytes on every input would starve the search: such pictures are checked, not decoded.
    uint64_t pixels = 0;
    for (const GLayerDesc& desc : image->GetLayerDescs())
    {
        if (!IsSanePictureSize(desc.width, desc.height))
            Finding("the header passed with a size beyond the program's limit", desc.width, desc.height);
        pixels += uint64_t(desc.width) * desc.height;
    }
    if (pixels > kDecodePixelBudget)
        return;

    // Buffers of exactly the described size (left unfilled, so that big ones cost no page
    // touches): a decoder that writes past one stops in AddressSanitizer.
    std::vector<std::unique_ptr<unsigned char[]>> buffers;
    for (GLayerDesc& desc : image->GetLayerDescs())
    {
        buffers.emplace_back(new unsigned char[size_t(desc.width) * desc.height * 4]);
        desc.bitsPerPixel = 32;
        desc.pixels = buffers.back().get();
    }
    Progress progress;
    image->SetProgressListener(&progress);
    if (IsStreamFormat())
    {
        std::vector<uint8_t> copy(data, data + size);
        GMemStream stream(copy.data(), int(size), GStream::AccessRead);
        image->DecodeFromStream(stream);
    }
    else
        image->Decode(TempFileName().c_str());
}

void Preview(const uint8_t* data, size_t size, uint8_t choice)
{
    // The browser's thumbnail box, a small one, and the open dialog's larger one.
    static const uint32_t boxes[3][2] = {{160, 120}, {17, 3}, {640, 480}};
    const uint32_t* box = boxes[(choice >> 3) % 3];
    GPreviewRequest request;
    request.maxWidth = box[0];
    request.maxHeight = box[1];
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[size_t(box[0]) * box[1] * 4]);
    request.pixels = pixels.get();
    std::unique_ptr<GImage> image(Pool().NewImage());
    if (ReadHeader(*image, data, size, &request) != LoaderOk)
        return;
    if (request.width > request.maxWidth || request.height > request.maxHeight)
        Finding("the preview is larger than its box", request.width, request.height);
    for (const GLayerDesc& desc : image->GetLayerDescs())
        if (!IsSanePictureSize(desc.width, desc.height))
            Finding("the header passed with a size beyond the program's limit", desc.width, desc.height);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // GMemStream takes an int size.
    if (size > (1u << 30))
        return -1;
    const uint8_t choice = size ? data[size - 1] : 0;
    if (!IsStreamFormat())
        WriteTempFile(data, size);
    HeaderAndDecode(data, size, choice);
    Preview(data, size, choice);
    // Gone before the next input, so that a run that ends without unwinding leaves none behind.
    if (!IsStreamFormat())
        unlink(TempFileName().c_str());
    return 0;
}
