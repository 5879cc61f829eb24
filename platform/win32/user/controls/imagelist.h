#pragma once
// Image lists: rows of equally sized images with transparency (a mask or per-pixel alpha), drawn
// alone, blended with a colour or with an overlay; the drag image; the shared system icon lists.
#include "bitmap.h"
#include "icon.h"
#include "wintypes.h"

DECLARE_BROVISTA_HANDLE(HIMAGELIST);

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020
#define ILC_MIRROR 0x00002000
#define ILC_PERITEMMIRROR 0x00008000

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_OVERLAYMASK 0x00000F00
#define ILD_PRESERVEALPHA 0x00001000
#define ILD_SELECTED ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND ILD_BLEND50
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

struct IMAGEINFO
{
    HBITMAP hbmImage;
    HBITMAP hbmMask;
    int Unused1;
    int Unused2;
    RECT rcImage;
};
typedef IMAGEINFO* LPIMAGEINFO;

// A list of cx x cy images. Null for sizes below 1 or above 4096.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// Changes the size and removes every image.
BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy);
// Adds as many images as the bitmap is wide (whole images only); the mask's set bits are
// transparent. A 32-bit bitmap with any non-zero fourth byte brings its own alpha. The index of the
// first new image, -1 on failure. The bitmaps stay the caller's.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// The same, the pixels of that colour transparent (in a list with a mask).
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
// Replaces image i with the icon scaled to the list's size, or appends it for i = -1; the index.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
inline int ImageList_AddIcon(HIMAGELIST himl, HICON hicon)
{
    return ImageList_ReplaceIcon(himl, -1, hicon);
}
// Removes image i, or all of them for -1.
BOOL ImageList_Remove(HIMAGELIST himl, int i);
inline BOOL ImageList_RemoveAll(HIMAGELIST himl)
{
    return ImageList_Remove(himl, -1);
}
// A new icon of image i, owned by the caller.
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
// The list's bitmaps (owned by the list, valid until it changes) and where image i lies in them.
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo);
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);
// Overlay iOverlay (1 to 15) draws image iImage over images drawn with INDEXTOOVERLAYMASK(iOverlay).
BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
// dx, dy: the part drawn (0 for the whole image); rgbBk fills the transparent pixels (CLR_NONE
// leaves them, CLR_DEFAULT takes the list's colour); rgbFg is the blend colour of ILD_BLEND25/50
// (CLR_DEFAULT the highlight colour, CLR_NONE blends with what lies beneath).
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT fStyle);
HIMAGELIST ImageList_Duplicate(HIMAGELIST himl);

// The drag image: one at a time, drawn over the lock window (screen when null) at a point relative
// to its window rectangle's corner; what lay beneath is put back when it moves or hides.
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot);
BOOL ImageList_DragEnter(HWND hwndLock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragShowNolock(BOOL fShow);
BOOL ImageList_DragLeave(HWND hwndLock);
void ImageList_EndDrag();
HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot);

namespace win32
{

// The icons of the shared system lists, each at the same index in both.
enum class SystemIcon
{
    File,
    Folder,
    FolderOpen,
    PictureFile,
    Drive,
    Home,
    Desktop,
    Pictures,
};

// The shared system list of small (16 x 16) or large (32 x 32) icons: never to be destroyed.
HIMAGELIST SystemImageList(bool large);
// The index of that icon in both system lists.
int SystemIconIndex(SystemIcon icon);

} // namespace win32
