// The toolkit's image source in the program: skin sheets and template images decoded by the loader
// service into pictures, whose first layer becomes the bitmap. The start-up makes it right after
// the loader service and hands it to the toolkit before the skins are read.
#pragma once
#include "GImageSource.h"

class LoaderService;
class PixMapARGB32;
namespace BV
{
class Picture;
}

class LoaderImageSource : public GImageSource
{
  public:
    // The service must outlive the source.
    explicit LoaderImageSource(LoaderService& loader) : m_loader(loader) {}

    std::unique_ptr<GBitmap> DecodeJpeg(GStream& stream) override;
    std::unique_ptr<GBitmap> LoadFile(const GFileName& fileName) override;
    // The decoded picture's first layer itself, without a bitmap copy.
    bool UseJpeg(GStream& stream, const SheetUse& use) override;

    // The picture's first layer as a bitmap; none unless that layer covers the whole picture.
    static std::unique_ptr<GBitmap> FirstLayerOf(const BV::Picture& picture);

  private:
    // The first layer's pixels when it covers the whole picture; none otherwise.
    static const PixMapARGB32* WholeFirstLayer(const BV::Picture& picture);

    LoaderService& m_loader;
};
