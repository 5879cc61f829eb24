// Keys of the clipboard and drag-and-drop formats: negative keys name the system's formats,
// the others the program's private formats, registered by name.
#pragma once
#include "GString.h"

#include "windows.h"

// -1 text, -2 bitmap handle, -3 device-independent bitmap in global memory; any other key is a
// private format registered with RegisterClipboardFormatName.
typedef signed char GClipboardFormat;

constexpr GClipboardFormat kClipboardText = -1;
constexpr GClipboardFormat kClipboardBitmap = -2;
constexpr GClipboardFormat kClipboardDib = -3;

// Registers the name with the system and enters key -> id (replacing an older entry); false,
// with the registry unchanged, when the system gives no id.
bool RegisterClipboardFormatName(GClipboardFormat key, const GString& name);
// The system's format id of the key: the system format of a negative system key, the
// registered id of another key, 0 for a key never registered.
unsigned int GetClipboardFormatId(GClipboardFormat key);
// The format description of the key: no target device, content aspect, index -1, global memory.
FORMATETC MakeFormatEtc(GClipboardFormat key);
// A new fixed block holding a copy of the block's bytes; null when the block is not one or no
// memory is left.
HGLOBAL DuplicateGlobal(HGLOBAL block);
