// A libFuzzer target for the shared clipboard file: on the headless display the user's programs
// share the clipboard through a file in the private runtime folder, which any of them may have
// written. Each input is that file; the clipboard then reads it as another program's content and
// every format on offer is taken as the program takes it (text, bitmaps, registered formats), and
// the program's clipboard asks for the size of what it holds (its layer block or a bitmap).
//
// Beyond what the sanitizers catch, findings are: a listed format that is not available, a count
// that differs from the list, a text without its terminator, and a bitmap whose size does not
// match its DIB's.
#include "Clipboard.h"
#include "FuzzSupport.h"
#include "clipboard.h"
#include "gdiobj.h"
#include "globalmem.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const std::string& SharedFile()
{
    static const std::string path = []
    {
        // The names the program registers, so that content under them is offered.
        for (const char* name : {"Brovista Layer 1.0", "text/uri-list", "image/png", "Preferred DropEffect"})
            RegisterClipboardFormatA(name);
        return win32::clipboard::SharedFilePath();
    }();
    return path;
}

// Every byte of the block, so that a block shorter than it says stops in AddressSanitizer.
size_t Touch(HANDLE h)
{
    const SIZE_T size = GlobalSize(h);
    const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
    size_t sum = 0;
    for (SIZE_T i = 0; p && i < size; ++i)
        sum += p[i];
    if (p)
        GlobalUnlock(h);
    return sum;
}

void CheckText(HANDLE h, size_t unit)
{
    const SIZE_T size = GlobalSize(h);
    const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
    bool terminated = false;
    for (SIZE_T i = 0; p && i + unit <= size && !terminated; i += unit)
        terminated = p[i] == 0 && p[i + unit - 1] == 0;
    if (p)
        GlobalUnlock(h);
    if (!terminated)
        fuzz::Finding("a text of %zu bytes without its terminator", size_t(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static uint64_t counter = 0;
    // Every input is new content: the reader skips a file whose token it has seen.
    std::vector<uint8_t> file(data, data + size);
    ++counter;
    if (file.size() >= 16)
        std::memcpy(file.data() + 8, &counter, 8);
    // Replaced whole, as the writer does, and private to the user, as the reader demands.
    const std::string temp = SharedFile() + ".fuzz";
    fuzz::WriteFile(temp, file.data(), file.size(), 0600);
    if (std::rename(temp.c_str(), SharedFile().c_str()) != 0)
        fuzz::Fail("renaming", temp);

    Clipboard::GetContentSize();
    if (!OpenClipboard(nullptr))
        fuzz::Finding("the clipboard cannot be opened");
    const int count = CountClipboardFormats();
    int seen = 0;
    for (UINT format = EnumClipboardFormats(0); format && seen < 64;
         format = EnumClipboardFormats(format), ++seen)
    {
        if (!IsClipboardFormatAvailable(format))
            fuzz::Finding("format %u is listed but not available", format);
        char name[64];
        GetClipboardFormatNameA(format, name, sizeof name);
        HANDLE h = GetClipboardData(format);
        if (!h)
            continue;
        if (format == CF_BITMAP)
        {
            BITMAP bm{};
            if (!GetObjectA(h, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
                fuzz::Finding("the clipboard's bitmap cannot be measured");
            HANDLE dib = GetClipboardData(CF_DIB);
            BITMAPINFOHEADER header{};
            if (dib && GlobalSize(dib) >= sizeof header)
            {
                std::memcpy(&header, GlobalLock(dib), sizeof header);
                GlobalUnlock(dib);
                if (header.biWidth != bm.bmWidth || std::abs(header.biHeight) != std::abs(bm.bmHeight))
                    fuzz::Finding("the bitmap is %d x %d, its DIB %d x %d", int(bm.bmWidth), int(bm.bmHeight),
                                  int(header.biWidth), int(header.biHeight));
            }
            continue;
        }
        Touch(h);
        if (format == CF_TEXT)
            CheckText(h, 1);
        else if (format == CF_UNICODETEXT)
            CheckText(h, 2);
    }
    if (seen != count && seen < 64)
        fuzz::Finding("%d formats counted, %d listed", count, seen);
    CloseClipboard();
    return 0;
}
