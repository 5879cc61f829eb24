// Where the toolkit's pictures come from: the image sheets of the skins and the picture files that
// dialog templates name. The toolkit decodes no picture format itself; the start-up hands it a
// source. Without one, skins are empty and template images stay unset.
#pragma once
#include "GFileName.h"

#include <functional>
#include <memory>

class GBitmap;
class GStream;

class GImageSource
{
  public:
    GImageSource() = default;
    GImageSource(const GImageSource&) = delete;
    GImageSource& operator=(const GImageSource&) = delete;
    virtual ~GImageSource() = default;

    // The JPEG picture that the stream holds (a skin's image sheet); none when it cannot be decoded.
    virtual std::unique_ptr<GBitmap> DecodeJpeg(GStream& stream) = 0;
    // Calls use with the JPEG picture of the stream (rows of blue, green, red, alpha bytes, width
    // pixels each, top row first), valid only during the call; false, without calling, when it
    // cannot be decoded. For reading pieces out of a sheet without a bitmap of the whole; by
    // default through DecodeJpeg.
    using SheetUse = std::function<void(const unsigned char* pixels, int width, int height)>;
    virtual bool UseJpeg(GStream& stream, const SheetUse& use);
    // The picture of the file, in any format the source reads; none when it cannot be loaded.
    virtual std::unique_ptr<GBitmap> LoadFile(const GFileName& fileName) = 0;

    // The source the skins and images use; none until the start-up hands one in. Not owned.
    static GImageSource* GetInstance();
    static void SetInstance(GImageSource* source);
};
