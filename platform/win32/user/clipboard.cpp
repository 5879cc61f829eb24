#include "clipboard.h"

#include "bitmap.h"
#include "dib.h"
#include "error.h"
#include "gdiobj.h"
#include "globalmem.h"
#include "ipc.h"
#include "message.h"
#include "utf8.h"
#include "window.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using win32::utf8::Utf16ToUtf8;

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

const char* const kTextTypes[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"};
constexpr const char* kBmpType = "image/bmp";

struct State
{
    std::recursive_mutex lock;
    bool open = false;
    std::thread::id openThread;
    HWND openWindow = nullptr;
    bool changed = false; // emptied or set since opened

    HWND owner = nullptr;
    bool local = false;                          // the content is this process's own
    std::vector<std::pair<UINT, HANDLE>> content; // placed formats, in order
    std::map<UINT, HANDLE> cache;                 // synthesised or taken in from outside

    // Other programs' content.
    std::vector<std::string> foreignTypes;
    std::map<std::string, std::string> foreignData; // headless: the whole shared file
    HWND foreignOwner = nullptr;
    uint64_t seenToken = 0; // the shared file's token last read
    uint64_t ownToken = 0;  // the token this process wrote last

    std::atomic<DWORD> sequence{1};
    std::atomic<bool> lost{false}; // the display reported another owner

    std::vector<std::string> names; // registered, index = id - 0xC000
};

State& S()
{
    static State* s = new State; // handles may be freed by static destructors of others
    return *s;
}

bool SameThreadOpen(const State& s)
{
    return s.open && s.openThread == std::this_thread::get_id();
}

bool IsHeadless()
{
    return std::strcmp(display::GetDriver().Name(), "headless") == 0;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

UINT RegisteredIdLocked(State& s, const std::string& name)
{
    for (size_t i = 0; i < s.names.size(); ++i)
        if (EqualNoCase(s.names[i], name))
            return UINT(kFirstRegistered + i);
    return 0;
}

// --- text --------------------------------------------------------------------------------------

std::u16string Utf8ToUtf16(const std::string& in)
{
    std::u16string out;
    size_t i = 0;
    while (i < in.size())
    {
        const unsigned char c = in[i];
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30)
        {
            len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            uint32_t v = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            bool ok = i + len <= in.size();
            for (size_t k = 1; ok && k < len; ++k)
            {
                const unsigned char d = in[i + k];
                if ((d >> 6) != 2)
                    ok = false;
                else
                    v = (v << 6) | (d & 0x3F);
            }
            const uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
            if (ok && v >= minimum && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                cp = v;
            else
                len = 1;
        }
        i += len;
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        }
        else
            out += char16_t(cp);
    }
    return out;
}

std::string GlobalBytes(HANDLE h)
{
    const SIZE_T size = GlobalSize(h);
    const void* p = size ? GlobalLock(h) : nullptr;
    if (!p)
        return {};
    std::string out(static_cast<const char*>(p), size);
    GlobalUnlock(h);
    return out;
}

HGLOBAL MakeGlobal(const void* data, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!h)
        return nullptr;
    if (size)
    {
        void* p = GlobalLock(h);
        std::memcpy(p, data, size);
        GlobalUnlock(h);
    }
    return h;
}

// CF_TEXT's bytes up to the terminator (or the block's end).
std::string TextOf(HANDLE h)
{
    std::string bytes = GlobalBytes(h);
    const size_t end = bytes.find('\0');
    if (end != std::string::npos)
        bytes.resize(end);
    return bytes;
}

std::u16string UnicodeOf(HANDLE h)
{
    const std::string bytes = GlobalBytes(h);
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    const size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    return text;
}

HGLOBAL TextGlobal(const std::string& text)
{
    return MakeGlobal(text.c_str(), text.size() + 1);
}

HGLOBAL UnicodeGlobal(const std::u16string& text)
{
    return MakeGlobal(text.c_str(), (text.size() + 1) * 2);
}

// --- bitmaps -----------------------------------------------------------------------------------

// Checks a packed DIB before anything reads its pixels: header, colour table and every row lie
// within `size`. Gives the offset of the pixels.
bool CheckPackedDib(const void* data, size_t size, size_t* bitsOffset)
{
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biPlanes != 1)
        return false;
    if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biWidth > win32::kMaxDibDimension)
        return false;
    const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (height > win32::kMaxDibDimension)
        return false;
    switch (h.biBitCount)
    {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
        return false;
    if (h.biClrUsed > 256 && h.biBitCount <= 8)
        return false;
    if (h.biClrUsed > 65536)
        return false;
    const size_t offset = win32::DibBitsOffset(h);
    const size_t stride = win32::DibStride(h.biWidth, h.biBitCount);
    if (offset > size || stride == 0 || (size - offset) / stride < size_t(height))
        return false;
    if (bitsOffset)
        *bitsOffset = offset;
    return true;
}

HBITMAP BitmapFromDib(HANDLE dib)
{
    const SIZE_T size = GlobalSize(dib);
    const auto* p = static_cast<const BYTE*>(size ? GlobalLock(dib) : nullptr);
    if (!p)
        return nullptr;
    HBITMAP bitmap = nullptr;
    size_t offset = 0;
    if (CheckPackedDib(p, size, &offset))
    {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
        const int height = std::abs(info->bmiHeader.biHeight);
        bitmap = CreateBitmap(info->bmiHeader.biWidth, height, 1, 32, nullptr);
        if (bitmap && SetDIBits(nullptr, bitmap, 0, UINT(height), p + offset, info, DIB_RGB_COLORS) != height)
        {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    GlobalUnlock(dib);
    return bitmap;
}

// A bottom-up 32-bit DIB of the bitmap, as the system makes one.
HGLOBAL DibFromBitmap(HANDLE handle)
{
    HBITMAP bitmap = static_cast<HBITMAP>(handle);
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight == 0)
        return nullptr;
    const int w = bm.bmWidth, h = std::abs(bm.bmHeight);
    const size_t bits = size_t(w) * 4 * size_t(h);
    HGLOBAL dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + bits);
    if (!dib)
        return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(bits);
    std::memcpy(p, &header, sizeof header);
    const int rows = GetDIBits(nullptr, bitmap, 0, UINT(h), p + sizeof header, reinterpret_cast<BITMAPINFO*>(p),
                               DIB_RGB_COLORS);
    // GetDIBits may have rewritten the header; what goes out is the plain one.
    std::memcpy(p, &header, sizeof header);
    GlobalUnlock(dib);
    if (rows != h)
    {
        GlobalFree(dib);
        return nullptr;
    }
    return dib;
}

std::string BmpFileOfDib(HANDLE dib)
{
    const std::string packed = GlobalBytes(dib);
    size_t offset = 0;
    if (!CheckPackedDib(packed.data(), packed.size(), &offset))
        return {};
    std::string file(14, '\0');
    const uint32_t total = uint32_t(14 + packed.size());
    const uint32_t bitsAt = uint32_t(14 + offset);
    file[0] = 'B';
    file[1] = 'M';
    std::memcpy(&file[2], &total, 4);
    std::memcpy(&file[10], &bitsAt, 4);
    return file + packed;
}

// The packed DIB inside a BMP file from outside; empty when it does not hold together.
std::string DibOfBmpFile(const std::string& file)
{
    if (file.size() < 14 + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
        return {};
    std::string packed = file.substr(14);
    size_t offset = 0;
    if (!CheckPackedDib(packed.data(), packed.size(), &offset))
        return {};
    // The file may place the pixels further back than the header implies; move them up.
    uint32_t bitsAt = 0;
    std::memcpy(&bitsAt, &file[10], 4);
    if (bitsAt >= 14 + offset && bitsAt < file.size() && bitsAt != 14 + offset)
    {
        std::string fixed = packed.substr(0, offset) + file.substr(bitsAt);
        if (!CheckPackedDib(fixed.data(), fixed.size(), nullptr))
            return {};
        return fixed;
    }
    return packed;
}

void FreeHandle(UINT format, HANDLE h)
{
    if (!h)
        return;
    if (format == CF_BITMAP)
        DeleteObject(static_cast<HGDIOBJ>(h));
    else
        GlobalFree(h);
}

void ClearCacheLocked(State& s)
{
    for (auto& [format, h] : s.cache)
        FreeHandle(format, h);
    s.cache.clear();
}

void ClearContentLocked(State& s)
{
    for (auto& [format, h] : s.content)
        FreeHandle(format, h);
    s.content.clear();
    ClearCacheLocked(s);
}

HANDLE PlacedLocked(State& s, UINT format)
{
    for (auto& [f, h] : s.content)
        if (f == format)
            return h;
    return nullptr;
}

// --- publishing --------------------------------------------------------------------------------

using Snapshot = std::map<std::string, std::string>;

// Everything this process placed, as typed data for other programs.
Snapshot RenderLocked(State& s)
{
    Snapshot out;
    bool haveText = false;
    std::string text;
    if (HANDLE h = PlacedLocked(s, CF_TEXT))
    {
        text = TextOf(h);
        haveText = true;
    }
    else if (HANDLE h = PlacedLocked(s, CF_UNICODETEXT))
    {
        text = Utf16ToUtf8(UnicodeOf(h));
        haveText = true;
    }
    if (haveText)
        for (const char* type : kTextTypes)
            out[type] = text;
    std::string bmp;
    if (HANDLE h = PlacedLocked(s, CF_DIB))
        bmp = BmpFileOfDib(h);
    else if (HANDLE h = PlacedLocked(s, CF_BITMAP))
    {
        if (HGLOBAL dib = DibFromBitmap(h))
        {
            bmp = BmpFileOfDib(dib);
            GlobalFree(dib);
        }
    }
    if (!bmp.empty())
        out[kBmpType] = bmp;
    for (auto& [format, h] : s.content)
        if (format >= kFirstRegistered && format - kFirstRegistered < s.names.size())
            out[s.names[format - kFirstRegistered]] = GlobalBytes(h);
    return out;
}

void Put32(std::string& out, uint32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}

bool Get32(const std::string& in, size_t& at, uint32_t& v)
{
    if (in.size() < 4 || at > in.size() - 4)
        return false;
    std::memcpy(&v, in.data() + at, 4);
    at += 4;
    return true;
}

constexpr char kFileMagic[8] = {'B', 'V', 'C', 'L', 'I', 'P', '0', '1'};

bool WriteSharedFile(const Snapshot& data, uint64_t token, HWND owner)
{
    const std::string path = win32::clipboard::SharedFilePath();
    if (path.empty())
        return false;
    std::string bytes(kFileMagic, sizeof kFileMagic);
    bytes.append(reinterpret_cast<const char*>(&token), 8);
    Put32(bytes, uint32_t(reinterpret_cast<uintptr_t>(owner)));
    Put32(bytes, uint32_t(data.size()));
    for (const auto& [type, value] : data)
    {
        Put32(bytes, uint32_t(type.size()));
        bytes += type;
        Put32(bytes, uint32_t(value.size()));
        bytes += value;
    }
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool ok = done == bytes.size() && close(fd) == 0;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0)
    {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Reads the shared file; false when there is none or it is not ours to trust or it is damaged.
bool ReadSharedFile(uint64_t& token, HWND& owner, Snapshot& data)
{
    const std::string path = win32::clipboard::SharedFilePath();
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st{};
    std::string bytes;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              (st.st_mode & 077) == 0 && uint64_t(st.st_size) <= win32::clipboard::kMaxForeignBytes;
    if (ok)
    {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        bytes.resize(done);
    }
    close(fd);
    if (!ok || bytes.size() < sizeof kFileMagic + 16 || std::memcmp(bytes.data(), kFileMagic, sizeof kFileMagic))
        return false;
    size_t at = sizeof kFileMagic;
    std::memcpy(&token, bytes.data() + at, 8);
    at += 8;
    uint32_t ownerValue = 0, count = 0;
    Get32(bytes, at, ownerValue);
    Get32(bytes, at, count);
    owner = reinterpret_cast<HWND>(uintptr_t(ownerValue));
    Snapshot out;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t n = 0;
        if (!Get32(bytes, at, n) || n > bytes.size() - at)
            return false;
        std::string type = bytes.substr(at, n);
        at += n;
        if (!Get32(bytes, at, n) || n > bytes.size() - at)
            return false;
        out[type] = bytes.substr(at, n);
        at += n;
    }
    data = std::move(out);
    return true;
}

void Publish(State& s)
{
    auto snapshot = std::make_shared<const Snapshot>(RenderLocked(s));
    display::Driver& driver = display::GetDriver();
    if (IsHeadless())
    {
        std::random_device rd;
        uint64_t token = (uint64_t(rd()) << 32) ^ rd() ^ uint64_t(getpid());
        if (token == 0)
            token = 1;
        s.ownToken = token;
        s.seenToken = token;
        WriteSharedFile(*snapshot, token, s.owner);
        return;
    }
    std::vector<std::string> types;
    for (const auto& [type, value] : *snapshot)
        types.push_back(type);
    driver.SetClipboardOffer(types, [snapshot](const std::string& type, std::string& data) {
        auto it = snapshot->find(type);
        if (it == snapshot->end())
            return false;
        data = it->second;
        return true;
    });
    driver.ClaimClipboard();
    s.lost = false;
}

// Brings the view of who holds the clipboard up to date.
void SyncLocked(State& s)
{
    if (IsHeadless())
    {
        uint64_t token = 0;
        HWND owner = nullptr;
        Snapshot data;
        if (!ReadSharedFile(token, owner, data))
            return; // nothing shared: what this process has stays
        if (token == s.seenToken)
            return;
        s.seenToken = token;
        if (s.local && token == s.ownToken)
            return;
        ClearContentLocked(s);
        s.local = false;
        s.owner = nullptr;
        s.foreignOwner = owner;
        s.foreignData = std::move(data);
        s.foreignTypes.clear();
        for (const auto& [type, value] : s.foreignData)
            s.foreignTypes.push_back(type);
        ++s.sequence;
        return;
    }
    display::Driver& driver = display::GetDriver();
    if (s.local && (s.lost || !driver.OwnsClipboard()))
    {
        ClearContentLocked(s);
        s.local = false;
        s.owner = nullptr;
        ++s.sequence;
    }
    if (!s.local)
    {
        std::vector<std::string> types = driver.ClipboardTypes();
        if (types != s.foreignTypes)
        {
            ClearCacheLocked(s);
            s.foreignTypes = std::move(types);
        }
        s.foreignData.clear();
        s.foreignOwner = nullptr;
    }
}

bool ForeignHas(const State& s, const std::string& type)
{
    return std::find(s.foreignTypes.begin(), s.foreignTypes.end(), type) != s.foreignTypes.end();
}

bool ForeignRead(State& s, const std::string& type, std::string& out)
{
    if (!ForeignHas(s, type))
        return false;
    if (IsHeadless())
    {
        auto it = s.foreignData.find(type);
        if (it == s.foreignData.end())
            return false;
        out = it->second;
        return true;
    }
    return display::GetDriver().ReadClipboard(type, out) && out.size() <= win32::clipboard::kMaxForeignBytes;
}

bool ForeignHasText(const State& s)
{
    for (const char* type : kTextTypes)
        if (ForeignHas(s, type))
            return true;
    return ForeignHas(s, "STRING") || ForeignHas(s, "TEXT");
}

// The formats on offer, in order: the placed ones, then the synthesised ones.
std::vector<UINT> FormatsLocked(State& s)
{
    std::vector<UINT> out;
    auto add = [&](UINT f) {
        if (std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    };
    if (s.local)
    {
        for (auto& [f, h] : s.content)
            add(f);
        if (PlacedLocked(s, CF_TEXT) || PlacedLocked(s, CF_UNICODETEXT))
        {
            add(CF_TEXT);
            add(CF_UNICODETEXT);
        }
        if (PlacedLocked(s, CF_DIB) || PlacedLocked(s, CF_BITMAP))
        {
            add(CF_DIB);
            add(CF_BITMAP);
        }
        return out;
    }
    if (ForeignHasText(s))
    {
        add(CF_TEXT);
        add(CF_UNICODETEXT);
    }
    if (ForeignHas(s, kBmpType))
    {
        add(CF_DIB);
        add(CF_BITMAP);
    }
    for (const std::string& type : s.foreignTypes)
        if (UINT id = RegisteredIdLocked(s, type))
            add(id);
    return out;
}

std::string ForeignText(State& s)
{
    std::string text;
    for (const char* type : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "TEXT", "STRING"})
        if (ForeignRead(s, type, text))
            break;
    const size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

// Makes the handle of a format that was not placed here: synthesised or taken in from outside.
HANDLE MakeLocked(State& s, UINT format)
{
    if (s.local)
    {
        switch (format)
        {
        case CF_TEXT:
            if (HANDLE u = PlacedLocked(s, CF_UNICODETEXT))
                return TextGlobal(Utf16ToUtf8(UnicodeOf(u)));
            return nullptr;
        case CF_UNICODETEXT:
            if (HANDLE t = PlacedLocked(s, CF_TEXT))
                return UnicodeGlobal(Utf8ToUtf16(TextOf(t)));
            return nullptr;
        case CF_DIB:
            if (HANDLE b = PlacedLocked(s, CF_BITMAP))
                return DibFromBitmap(b);
            return nullptr;
        case CF_BITMAP:
            if (HANDLE d = PlacedLocked(s, CF_DIB))
                return BitmapFromDib(d);
            return nullptr;
        default:
            return nullptr;
        }
    }
    switch (format)
    {
    case CF_TEXT:
        return ForeignHasText(s) ? TextGlobal(ForeignText(s)) : nullptr;
    case CF_UNICODETEXT:
        return ForeignHasText(s) ? UnicodeGlobal(Utf8ToUtf16(ForeignText(s))) : nullptr;
    case CF_DIB:
    case CF_BITMAP: {
        std::string file;
        if (!ForeignRead(s, kBmpType, file))
            return nullptr;
        const std::string packed = DibOfBmpFile(file);
        if (packed.empty())
            return nullptr;
        HGLOBAL dib = MakeGlobal(packed.data(), packed.size());
        if (format == CF_DIB || !dib)
            return dib;
        HBITMAP bitmap = BitmapFromDib(dib);
        GlobalFree(dib);
        return bitmap;
    }
    default:
        if (format >= kFirstRegistered && format - kFirstRegistered < s.names.size())
        {
            std::string data;
            if (ForeignRead(s, s.names[format - kFirstRegistered], data))
                return MakeGlobal(data.data(), data.size());
        }
        return nullptr;
    }
}

// The content of another program becomes this process's own, so that formats placed without
// emptying the clipboard join what was there.
void AdoptForeignLocked(State& s)
{
    if (s.local)
        return;
    std::vector<std::pair<UINT, HANDLE>> adopted;
    for (UINT format : FormatsLocked(s))
    {
        if (format == CF_UNICODETEXT || format == CF_BITMAP)
            continue; // synthesised again from their partners
        if (HANDLE h = MakeLocked(s, format))
            adopted.emplace_back(format, h);
    }
    ClearContentLocked(s);
    s.content = std::move(adopted);
    s.local = true;
    s.owner = nullptr;
    s.foreignTypes.clear();
    s.foreignData.clear();
}

} // namespace

BOOL OpenClipboard(HWND hWndNewOwner)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (hWndNewOwner && !IsWindow(hWndNewOwner))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (s.open && s.openThread != std::this_thread::get_id())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!s.open)
    {
        SyncLocked(s);
        s.changed = false;
    }
    s.open = true;
    s.openThread = std::this_thread::get_id();
    s.openWindow = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!SameThreadOpen(s))
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    s.open = false;
    s.openWindow = nullptr;
    if (s.changed)
    {
        s.changed = false;
        Publish(s);
    }
    return TRUE;
}

BOOL EmptyClipboard()
{
    State& s = S();
    HWND previousOwner = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (!SameThreadOpen(s))
        {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        previousOwner = s.local ? s.owner : nullptr;
    }
    if (previousOwner && IsWindow(previousOwner))
        SendMessageA(previousOwner, WM_DESTROYCLIPBOARD, 0, 0);
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    ClearContentLocked(s);
    s.foreignTypes.clear();
    s.foreignData.clear();
    s.foreignOwner = nullptr;
    s.local = true;
    s.owner = s.openWindow;
    s.changed = true;
    ++s.sequence;
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!SameThreadOpen(s))
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    const bool validHandle =
        uFormat == CF_BITMAP ? GetObjectType(static_cast<HGDIOBJ>(hMem)) == OBJ_BITMAP : win32::globalmem::IsLive(hMem);
    if (!hMem || uFormat == 0 || !validHandle)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    AdoptForeignLocked(s);
    ClearCacheLocked(s);
    for (auto it = s.content.begin(); it != s.content.end(); ++it)
    {
        if (it->first == uFormat)
        {
            if (it->second != hMem)
                FreeHandle(uFormat, it->second);
            s.content.erase(it);
            break;
        }
    }
    // Placed beside its partner (CF_TEXT and CF_UNICODETEXT, CF_DIB and CF_BITMAP), each format
    // stands for itself: nothing is synthesised for a format that was placed.
    s.content.emplace_back(uFormat, hMem);
    s.changed = true;
    ++s.sequence;
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!SameThreadOpen(s))
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (s.local)
        if (HANDLE h = PlacedLocked(s, uFormat))
            return h;
    auto it = s.cache.find(uFormat);
    if (it != s.cache.end())
        return it->second;
    const std::vector<UINT> formats = FormatsLocked(s);
    if (std::find(formats.begin(), formats.end(), uFormat) == formats.end())
        return nullptr;
    HANDLE h = MakeLocked(s, uFormat);
    if (h)
        s.cache[uFormat] = h;
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.open)
        SyncLocked(s);
    const std::vector<UINT> formats = FormatsLocked(s);
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

UINT EnumClipboardFormats(UINT format)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!SameThreadOpen(s))
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    const std::vector<UINT> formats = FormatsLocked(s);
    SetLastError(ERROR_SUCCESS);
    if (format == 0)
        return formats.empty() ? 0 : formats.front();
    auto it = std::find(formats.begin(), formats.end(), format);
    if (it == formats.end() || ++it == formats.end())
        return 0;
    return *it;
}

int CountClipboardFormats()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.open)
        SyncLocked(s);
    return int(FormatsLocked(s).size());
}

UINT RegisterClipboardFormatA(LPCSTR lpszFormat)
{
    if (!lpszFormat || !*lpszFormat)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (UINT id = RegisteredIdLocked(s, lpszFormat))
        return id;
    if (s.names.size() > kLastRegistered - kFirstRegistered)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    s.names.emplace_back(lpszFormat);
    return UINT(kFirstRegistered + s.names.size() - 1);
}

int GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (format < kFirstRegistered || format - kFirstRegistered >= s.names.size() || !lpszFormatName ||
        cchMaxCount < 1)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string& name = s.names[format - kFirstRegistered];
    const size_t n = std::min(name.size(), size_t(cchMaxCount - 1));
    std::memcpy(lpszFormatName, name.data(), n);
    lpszFormatName[n] = '\0';
    return int(n);
}

HWND GetClipboardOwner()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.open)
        SyncLocked(s);
    if (s.local)
        return s.owner && IsWindow(s.owner) ? s.owner : nullptr;
    return s.foreignOwner && IsWindow(s.foreignOwner) ? s.foreignOwner : nullptr;
}

HWND GetOpenClipboardWindow()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.open ? s.openWindow : nullptr;
}

DWORD GetClipboardSequenceNumber()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.open)
        SyncLocked(s);
    return s.sequence;
}

namespace win32::clipboard
{

void HandleDisplayEvent(const display::Event& e)
{
    if (e.kind != display::Event::Kind::ClipboardChanged)
        return;
    State& s = S();
    if (!IsHeadless())
    {
        s.lost = true;
        ++s.sequence;
        return;
    }
    // On the headless display another program's content is what the display now holds; it
    // replaces the shared file, as that program would have.
    display::Driver& driver = display::GetDriver();
    Snapshot data;
    for (const std::string& type : driver.ClipboardTypes())
    {
        std::string value;
        if (driver.ReadClipboard(type, value) && value.size() <= kMaxForeignBytes)
            data[type] = std::move(value);
    }
    std::random_device rd;
    const uint64_t token = ((uint64_t(rd()) << 32) ^ rd()) | 1;
    WriteSharedFile(data, token, nullptr);
    ++s.sequence;
}

std::string SharedFilePath()
{
    const std::string folder = win32::ipc::RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/clipboard";
}

void Reset()
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    ClearContentLocked(s);
    s.open = false;
    s.openWindow = nullptr;
    s.changed = false;
    s.owner = nullptr;
    s.local = false;
    s.foreignTypes.clear();
    s.foreignData.clear();
    s.foreignOwner = nullptr;
    s.seenToken = 0;
    s.ownToken = 0;
    s.lost = false;
    ++s.sequence;
}

} // namespace win32::clipboard
