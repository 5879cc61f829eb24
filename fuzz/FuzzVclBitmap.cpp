// A libFuzzer target for the class library's bitmap reader (TBitmap): each input is read as a BMP
// file from a stream, as the program's forms read pictures, and as a packed DIB, as BITMAP
// resources are read. A bitmap that loads is drawn on, written out and read back.
//
// Beyond what the sanitizers catch, findings are: a bitmap that loads with no pixels, a failed
// load that changed the bitmap, and a bitmap whose own file does not read back as the same bitmap.
#include "Exception.h"
#include "FuzzSupport.h"
#include "TBitmap.h"
#include "TMemoryStream.h"

#include <span>
#include <vector>

namespace
{
void Use(TBitmap& bitmap)
{
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (bitmap.GetEmpty() || w <= 0 || h <= 0)
        fuzz::Finding("a loaded bitmap of %d x %d", w, h);
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetPixels(0, 0);
    canvas->GetPixels(w - 1, h - 1);
    canvas->SetPixels(w / 2, h / 2, TColor(0x123456));
    bitmap.GetScanLine(0);
    bitmap.GetScanLine(h - 1);

    const std::vector<uint8_t> file = bitmap.SaveToFileData();
    TBitmap again;
    try
    {
        again.LoadFromFileData(file);
    }
    catch (const EInvalidGraphic&)
    {
        fuzz::Finding("a %d x %d bitmap's own file cannot be read", w, h);
    }
    if (again.GetWidth() != w || again.GetHeight() != h ||
        again.GetPixelFormat() != bitmap.GetPixelFormat() || again.SaveToFileData() != file)
        fuzz::Finding("a %d x %d bitmap does not read back from its own file", w, h);
}

// A bitmap that is there before a load, so that a failed load can be seen to leave it alone.
void Prepare(TBitmap& bitmap)
{
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(3, 2);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 30))
        return -1;
    {
        TMemoryStream stream;
        if (size)
            stream.Write(data, int(size));
        stream.Seek(0, 0);
        TBitmap bitmap;
        Prepare(bitmap);
        bool loaded = true;
        try
        {
            bitmap.LoadFromStream(&stream);
        }
        catch (const Exception&)
        {
            loaded = false;
        }
        if (!loaded &&
            (bitmap.GetWidth() != 3 || bitmap.GetHeight() != 2 || bitmap.GetPixelFormat() != pf24bit))
            fuzz::Finding("a failed load changed the bitmap");
        if (loaded)
            Use(bitmap);
    }
    {
        TBitmap bitmap;
        bool loaded = true;
        try
        {
            bitmap.LoadFromDib(std::span<const uint8_t>(data, size));
        }
        catch (const Exception&)
        {
            loaded = false;
        }
        if (loaded)
            Use(bitmap);
    }
    return 0;
}
