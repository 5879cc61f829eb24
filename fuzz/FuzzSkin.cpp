// A libFuzzer target for the skin descriptors (the XML files of the skins folder, which users may
// replace): each input is a descriptor "fuzz.skin" in the private folder, read as the skin service
// reads a window skin. The image it names is handed to the skin as a bitmap of fixed size (the
// image source is a stand-in here: the descriptor is what is read), and every piece of the skin is
// then measured.
//
// Beyond what the sanitizers catch (and a stack that the nesting of a descriptor exhausts),
// findings are: a piece of the skin that lies outside the image it was cut from.
#include "FuzzSupport.h"
#include "GBitmap.h"
#include "GBorderPhases.h"
#include "GButtonPhases.h"
#include "GExSkinFile.h"
#include "GFormSkin.h"
#include "GImageSource.h"
#include "LoadSkin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// The image's size: larger than the pieces of the program's skins reach.
constexpr int kImageWidth = 400, kImageHeight = 300;

class ImageLoader : public GImageSource
{
  public:
    std::unique_ptr<GBitmap> LoadFile(const GFileName&) override { return nullptr; }
    std::unique_ptr<GBitmap> DecodeJpeg(GStream&) override
    {
        auto image = std::make_unique<GBitmap>(kImageWidth, kImageHeight);
        std::memset(image->GetPixels(), 0, size_t(kImageWidth) * kImageHeight * 4);
        return image;
    }
};

void Check(const GBitmap* bitmap)
{
    if (!bitmap)
        return;
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    // Turned pieces (the vertical scroll bar's) have the sides the other way round.
    if (w <= 0 || h <= 0 || std::max(w, h) > std::max(kImageWidth, kImageHeight) || !bitmap->GetPixels())
        fuzz::Finding("a skin piece of %d x %d from a %d x %d image", w, h, kImageWidth, kImageHeight);
    // Its last pixel, so that a short block stops in AddressSanitizer.
    volatile unsigned char last = bitmap->GetPixels()[size_t(w) * size_t(h) * 4 - 1];
    (void)last;
}

void Check(const GButtonPhases* phases)
{
    if (phases)
        for (int state = 0; state < GButtonPhases::StateCount; ++state)
            Check(phases->Get(state));
}

const std::string& DescriptorPath()
{
    static const std::string path = []
    {
        static ImageLoader loader;
        GImageSource::SetInstance(&loader);
        const std::string folder = fuzz::PrivateFolder();
        fuzz::WriteFile(folder + "/sheet.jpg", "image", 5);
        return folder + "/fuzz.skin";
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteFile(DescriptorPath(), data, size);
    std::unique_ptr<GFormSkin> skin;
    try
    {
        skin.reset(LoadFormSkin(GString(DescriptorPath().c_str())));
    }
    catch (const GExSkinFile&)
    {
        return 0;
    }
    if (!skin)
        return 0;
    for (int i = 0; i < GFormSkin::BorderPieceCount; ++i)
        if (const GBorderPhases* piece = skin->GetBorderPiece(i))
        {
            Check(piece->GetActive());
            Check(piece->GetInactive());
        }
    for (int i = 0; i < GFormSkin::CaptionButtonCount; ++i)
        Check(skin->GetCaptionButton(i));
    for (int i = 0; i < GFormSkin::ScrollButtonCount; ++i)
    {
        Check(skin->GetHorzScrollButton(i));
        Check(skin->GetVertScrollButton(i));
    }
    for (int i = 0; i < GFormSkin::ScrollSnippetCount; ++i)
    {
        Check(skin->GetHorzScrollSnippet(i));
        Check(skin->GetVertScrollSnippet(i));
    }
    skin->GetCloseButtonWidth();
    return 0;
}
