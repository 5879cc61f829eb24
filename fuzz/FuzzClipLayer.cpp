// A libFuzzer target for what the clipboard and drops hand the program as pictures: each input is
// read as the program's private layer block ("Brovista Layer 1.0", from another running copy) and
// as a packed device-independent bitmap (another program's CF_DIB), each becoming an object of a
// picture.
//
// Beyond what the sanitizers catch, findings are: an object larger than the block could describe,
// and undeformed pixels without a deformation that can render them.
#include "../tests/support/PixelMemory.h"
#include "Clipboard.h"
#include "FuzzSupport.h"
#include "Object.h"
#include "Picture.h"

#include <memory>

namespace
{
void Check(BV::Object* made, size_t size, const char* what)
{
    std::unique_ptr<BV::Object> object(made);
    if (!object)
        return;
    const int64_t w = object->GetWidth(), h = object->GetHeight();
    if (w <= 0 || h <= 0 || w > Clipboard::kMaxSide || h > Clipboard::kMaxSide)
        fuzz::Finding("an object of %lld x %lld from a %s", (long long)w, (long long)h, what);
    // Every pixel comes from the block, 4 bytes each (a bitmap packs them 1 bit at least).
    if (uint64_t(w) * uint64_t(h) > uint64_t(size) * 8)
        fuzz::Finding("an object of %lld x %lld from a %s of %zu bytes", (long long)w, (long long)h, what,
                      size);
    if (object->GetUndeformedPixels() && !object->GetDeformation().IsValid())
        fuzz::Finding("undeformed pixels without a valid deformation");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static BV::Picture& picture = []() -> BV::Picture&
    {
        // Pixel maps take their storage from the memory service the program sets at start-up.
        testenv::UsePixelMemory();
        return *new BV::Picture(GPoint(40, 30));
    }();
    Check(Clipboard::ObjectFromPrivateBlock(&picture, data, size), size, "layer block");
    Check(Clipboard::ObjectFromDib(&picture, data, size), size, "bitmap");
    return 0;
}
