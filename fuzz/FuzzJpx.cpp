// A libFuzzer target for the JPX information file beside a picture (read by our codec engine):
// each input is the ".jpx" file of a picture in the private folder. What it reads is applied,
// with and without the frame, to small pictures of three shapes.
//
// Beyond what the sanitizers catch, findings are: a result whose size differs from the one the
// information promises, and a file that reads differently on a second load.
#include "Dib24Layout.h"
#include "FuzzSupport.h"
#include "JpxPicture.h"
#include "JpxSidecar.h"

#include <string>
#include <vector>

namespace
{
const std::string& PicturePath()
{
    static const std::string path = fuzz::PrivateFolder() + "/picture.jpg";
    return path;
}

bool SameInfo(const JpxSidecar& a, const JpxSidecar& b)
{
    return a.HasCrop() == b.HasCrop() && a.GetCrop().left == b.GetCrop().left &&
           a.GetCrop().top == b.GetCrop().top && a.GetCrop().right == b.GetCrop().right &&
           a.GetCrop().bottom == b.GetCrop().bottom && a.MirrorHorizontal() == b.MirrorHorizontal() &&
           a.MirrorVertical() == b.MirrorVertical() && a.Rotation() == b.Rotation() &&
           a.FrameWidth() == b.FrameWidth() && a.FrameColour() == b.FrameColour();
}

void ApplyTo(const JpxSidecar& sidecar, int32_t width, int32_t height, uint8_t option)
{
    std::vector<uint8_t> source(dib24::Stride(width) * size_t(height));
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 7);
    JpxPicture picture;
    if (!picture.ReadDib24(source.data(), width, height))
        fuzz::Finding("a %d x %d picture was refused", width, height);
    int32_t w = 0, h = 0;
    sidecar.ResultSize(width, height, &w, &h);
    if (!picture.Apply(sidecar, option))
        return;
    if (picture.Width() != w || picture.Height() != h)
        fuzz::Finding("the result is %d x %d, the information promised %d x %d", picture.Width(),
                      picture.Height(), w, h);
    // A block of exactly the result's size: writing past it stops in AddressSanitizer.
    std::vector<uint8_t> result(dib24::Stride(w) * size_t(h));
    picture.WriteDib24(result.data());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteFile(JpxSidecar::PathFor(PicturePath()), data, size);
    JpxSidecar sidecar;
    const bool loaded = sidecar.Load(PicturePath());
    JpxSidecar again;
    // Files beyond 1 MB are no information files and are not read at all.
    if (size <= (1u << 20) &&
        (again.Parse(std::string(reinterpret_cast<const char*>(data), size)) != loaded ||
         (loaded && !SameInfo(sidecar, again))))
        fuzz::Finding("the file reads differently from its text");
    if (!loaded)
        return 0;
    static const int32_t shapes[3][2] = {{16, 9}, {1, 1}, {5, 23}};
    for (const auto& shape : shapes)
        for (uint8_t option : {uint8_t(0), uint8_t(1)})
            ApplyTo(sidecar, shape[0], shape[1], option);
    return 0;
}
