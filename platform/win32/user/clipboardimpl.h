// What the clipboard files (clipboard, clipconvert, clipshare) share: the clipboard's state and
// its lock, the conversions between formats, and the exchange with other programs. Not for the
// program's code. Functions named ...Locked run with the state's lock held.
#pragma once
#include "clipboard.h"
#include "message.h"
#include "wintypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace win32::clipboard::detail
{
constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

const char* const kTextTypes[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"};
constexpr const char* kBmpType = "image/bmp";
constexpr const char* kUriListType = "text/uri-list";
constexpr const char* kCopiedFilesType = "x-special/gnome-copied-files";

struct State
{
    std::recursive_mutex lock;
    bool open = false;
    std::thread::id openThread;
    HWND openWindow = nullptr;
    bool changed = false; // emptied or set since opened

    HWND owner = nullptr;
    bool local = false;                           // the content is this process's own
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

State& S();
using Snapshot = std::map<std::string, std::string>;

// clipboard: what this process placed; dropping the synthesised formats, and everything.
HANDLE PlacedLocked(State& s, UINT format);
void ClearCacheLocked(State& s);
void ClearContentLocked(State& s);
// clipboard: everything this process placed, as typed data for other programs.
Snapshot RenderLocked(State& s);

// clipconvert: text and bitmap formats into each other.
std::string GlobalBytes(HANDLE h);
HGLOBAL MakeGlobal(const void* data, size_t size);
// CF_TEXT's bytes up to the terminator (or the block's end).
std::string TextOf(HANDLE h);
std::u16string UnicodeOf(HANDLE h);
HGLOBAL TextGlobal(const std::string& text);
HGLOBAL UnicodeGlobal(const std::u16string& text);
HBITMAP BitmapFromDib(HANDLE dib);
// A bottom-up 32-bit DIB of the bitmap, as the system makes one.
HGLOBAL DibFromBitmap(HANDLE handle);
std::string BmpFileOfDib(HANDLE dib);
// The packed DIB inside a BMP file from outside; empty when it does not hold together.
std::string DibOfBmpFile(const std::string& file);

// clipshare: hands this process's content to other programs; brings the view of who holds the
// clipboard up to date; reads other programs' content.
void Publish(State& s);
void SyncLocked(State& s);
bool ForeignHas(const State& s, const std::string& type);
bool ForeignRead(State& s, const std::string& type, std::string& out);
bool ForeignHasText(const State& s);
std::string ForeignText(State& s);
} // namespace win32::clipboard::detail
