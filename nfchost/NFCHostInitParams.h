// What the news-feed host is started with: nine words in this order. The texts are zero-terminated
// 8-bit strings that need stay valid only until INFCHost::Initialize returns. The library lives in
// the program's process, so the texts are held as the process's own pointers.
#pragma once
#include "wintypes.h"

#include <cstdint>

struct NFCHostInitParams
{
    HWND parent;              // the window the news indicator becomes a child of
    const char* feedUrl;      // the news feed's address
    const char* bitmapFolder; // the folder of the indicator's bitmaps
    const char* dialogFile;   // the indicator dialog's description
    const char* controlFile;  // the news-feed control's description
    const char* installDate;  // when the program was installed
    uint32_t reserved1;       // 0
    uint32_t flags;           // option flags, passed on as they are
    uint32_t reserved2;       // 0
};
