/*
 * Keeps the one shared image source as a plain pointer, and by default reads a sheet through a
 * decoded bitmap that lives until the callback returns.
 */
#include "GImageSource.h"

#include "GBitmap.h"

namespace
{
GImageSource* s_instance = nullptr;
}

GImageSource* GImageSource::GetInstance()
{
    return s_instance;
}

void GImageSource::SetInstance(GImageSource* source)
{
    s_instance = source;
}

bool GImageSource::UseJpeg(GStream& stream, const SheetUse& use)
{
    const std::unique_ptr<GBitmap> sheet = DecodeJpeg(stream);
    if (!sheet || sheet->GetWidth() <= 0 || sheet->GetHeight() <= 0)
        return false;
    use(sheet->GetPixels(), sheet->GetWidth(), sheet->GetHeight());
    return true;
}
