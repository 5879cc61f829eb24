// The clipboard of layers: moves the current layer of a picture to the clipboard as the program's
// private layer block ("Brovista Layer 1.0", key 1) and as a bitmap, and makes objects from what
// the clipboard or a drop holds. The block builders and readers also serve drag and drop.
//
// Blocks and bitmaps from outside (another running copy, another program, a drop) are never
// trusted: every reader is given the block's length and checks each size against it before it
// reads or allocates anything.
#pragma once
#include "ClipboardBitmapSourceInfo.h"
#include "GPoint.h"
#include "GString.h"

#include "windows.h"

#include <cstddef>
#include <cstdint>

namespace BV
{
class Layer;
class Object;
class Picture;
} // namespace BV

class Clipboard
{
  public:
    // The layer block: a fixed header, the pixels, then the undeformed pixels when the flag is 1.
    enum : size_t
    {
        BlockHeaderSize = 424,
        BlockNameSize = 64,
        BlockFileNameSize = 260
    };
    // The largest width or height taken from a block or bitmap: the largest side a picture has.
    static constexpr int kMaxSide = 32000;

    // Registers the layer block's format as key 1.
    Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    virtual ~Clipboard();

    // Empties the clipboard and puts the current layer on it as layer block and as bitmap. True
    // only when both were placed; false without a picture or when the clipboard cannot be opened.
    bool Copy(BV::Picture* picture);
    // Copy, then the picture's undoable cut. Nothing is taken out of the picture unless the copy
    // succeeded; true only when both did.
    bool Cut(BV::Picture* picture);

    // A new object from the layer block (the info gets its source file and position) or else from
    // the bitmap on the clipboard; null when there is neither or it does not hold together. While
    // the clipboard still holds what this object's Copy placed, the position is the copied area's
    // place in its picture, an object's own position added.
    BV::Object* Paste(BV::Picture* picture, ClipboardBitmapSourceInfo& info);
    // Width and height of what the clipboard holds, from the layer block or a device-independent
    // bitmap; (0, 0) when it holds neither, it does not hold together or it cannot be opened.
    static GPoint GetContentSize();
    // True when GetContentSize gives no pixels.
    static bool IsEmpty();

    // A layer block (movable global memory) of the picture's current layer: an object whole, the
    // background within the selection's bounds with the selection as alpha mask. Null on failure.
    static HGLOBAL MakeLayerBlock(BV::Picture* picture);
    // An object from a layer block of `length` bytes with its mix operation, transparency and,
    // when the block carries them, undeformed pixels and deformation; null when the block's sizes
    // do not fit its length or it holds a value no layer has (mix operation, transparency, flag,
    // deformation corners outside the pixels). Corners that make no convex shape only cost the
    // undeformed pixels.
    static BV::Object* ObjectFromPrivateBlock(BV::Picture* picture, const void* block, size_t length);
    // A top-down 32-bit device-independent bitmap (movable global memory) of the layer's pixels,
    // alpha included; null on failure.
    static HGLOBAL MakeDib(const BV::Layer* layer);
    // An opaque object from a packed device-independent bitmap of `length` bytes in any of the
    // formats the system draws; null when the bitmap does not fit its length or is not one.
    static BV::Object* ObjectFromDib(BV::Picture* picture, const void* dib, size_t length);
    // A 32-bit bitmap of the layer in which fully transparent pixels are white; null on failure.
    static HBITMAP MakeBitmap(const BV::Layer* layer);
    // An opaque object from a bitmap; null without one or when it cannot be read.
    static BV::Object* ObjectFromBitmap(BV::Picture* picture, HBITMAP bitmap);
    // An object of the picture at (0, 0) holding w x h ARGB pixels; without alpha every pixel
    // becomes opaque. Null for a size of 0 (or beyond kMaxSide) and when memory runs out.
    static BV::Object* CreateObjectFromPixels(BV::Picture* picture, const void* pixels, int w, int h,
                                              bool hasAlpha);

    // Empties the clipboard and puts the text on it as 8-bit and as 16-bit text; true when at least
    // one was placed.
    bool CopyText(const GString& text);

  private:
    // The window that owns what this program places: the main window, or a hidden window of the
    // clipboard's own while there is none.
    HWND GetOwnerWindow();

    HWND m_window = nullptr;
    // What the last Copy placed: the clipboard's sequence number after it and the copied layer's
    // position, which the block (layer coordinates) does not carry.
    DWORD m_copiedSequence = 0;
    bool m_copied = false;
    GPoint m_copiedLayerPosition;
};
