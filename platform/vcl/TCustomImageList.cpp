/*
 * Wraps a platform image list whose handle is made late: the adding calls go through GetHandle,
 * which creates the list from the size, mask flag and background colour stored so far, while
 * counting, drawing and removing work on m_handle as it stands. Without a handle the count is 0,
 * so the index checks turn those calls away before a null list is reached. A handle being dropped
 * is destroyed only when the share flag is off. Calls that alter the images end in Change, which
 * fires OnChange; failed ones return without it.
 */
#include "TCustomImageList.h"

#include "TBitmap.h"
#include "TCanvas.h"

namespace
{

// clNone and clDefault are markers rather than colours, so they map to the image list's own
// markers instead of going through the RGB conversion.
COLORREF ListColor(TColor color)
{
    if (color == clNone)
        return CLR_NONE;
    if (color == clDefault)
        return CLR_DEFAULT;
    return ColorToRGB(color);
}

} // namespace

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::TCustomImageList(int width, int height, TComponent* owner) : TComponent(owner)
{
    SetSize(width, height);
}

TCustomImageList::~TCustomImageList()
{
    Destroying();
    FreeHandle();
}

void TCustomImageList::FreeHandle()
{
    if (m_handle && !m_shareImages)
        ImageList_Destroy(m_handle);
    m_handle = nullptr;
}

void TCustomImageList::SetSize(int width, int height)
{
    // An unchanged size has to stop here, because ImageList_SetIconSize removes the images even
    // when nothing else differs.
    if (width < 1 || height < 1 || (width == m_width && height == m_height))
        return;
    m_width = width;
    m_height = height;
    if (m_handle)
    {
        if (m_shareImages)
            m_handle = nullptr; // a shared list keeps its size; a new one is made
        else
            ImageList_SetIconSize(m_handle, width, height);
        Change();
    }
}

HIMAGELIST TCustomImageList::GetHandle()
{
    if (!m_handle)
    {
        m_handle = ImageList_Create(m_width, m_height, ILC_COLOR32 | (m_masked ? ILC_MASK : 0), 4, 4);
        // SetBkColor only stores the colour while there is no list, so it is applied here.
        if (m_handle)
            ImageList_SetBkColor(m_handle, ListColor(m_bkColor));
    }
    return m_handle;
}

void TCustomImageList::SetHandle(HIMAGELIST handle)
{
    // Setting the current handle again must do nothing, or FreeHandle could destroy the very list
    // about to be stored.
    if (handle == m_handle)
        return;
    FreeHandle();
    m_handle = handle;
    int cx = 0, cy = 0;
    // A null handle leaves the size alone, so the next GetHandle makes a list of the last known
    // size.
    if (handle && ImageList_GetIconSize(handle, &cx, &cy))
    {
        m_width = cx;
        m_height = cy;
    }
    Change();
}

int TCustomImageList::GetCount()
{
    return m_handle ? ImageList_GetImageCount(m_handle) : 0;
}

int TCustomImageList::Add(TBitmap* image, TBitmap* mask)
{
    if (!image || image->GetEmpty() || !GetHandle())
        return -1;
    HBITMAP maskHandle = mask && !mask->GetEmpty() ? mask->GetHandle() : nullptr;
    const int index = ImageList_Add(m_handle, image->GetHandle(), maskHandle);
    if (index >= 0)
        Change();
    return index;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor)
{
    if (!image || image->GetEmpty() || !GetHandle())
        return -1;
    const int index = ImageList_AddMasked(m_handle, image->GetHandle(), ColorToRGB(maskColor));
    if (index >= 0)
        Change();
    return index;
}

int TCustomImageList::AddIcon(HICON icon)
{
    if (!icon || !GetHandle())
        return -1;
    const int index = ImageList_AddIcon(m_handle, icon);
    if (index >= 0)
        Change();
    return index;
}

bool TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask)
{
    if (!image || image->GetEmpty() || index < 0 || index >= GetCount())
        return false;
    HBITMAP maskHandle = mask && !mask->GetEmpty() ? mask->GetHandle() : nullptr;
    if (!ImageList_Replace(m_handle, index, image->GetHandle(), maskHandle))
        return false;
    Change();
    return true;
}

bool TCustomImageList::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    if (!ImageList_Remove(m_handle, index))
        return false;
    Change();
    return true;
}

void TCustomImageList::Clear()
{
    if (GetCount() == 0)
        return;
    ImageList_RemoveAll(m_handle);
    Change();
}

void TCustomImageList::SetBkColor(TColor value)
{
    m_bkColor = value;
    if (m_handle)
        ImageList_SetBkColor(m_handle, ListColor(value));
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled)
{
    if (!canvas || index < 0 || index >= GetCount())
        return;
    // Indexed by the drawing style, so the order here must match the enumeration's.
    static const UINT kStyle[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
    UINT style = kStyle[m_drawingStyle];
    COLORREF fore = ListColor(m_blendColor);
    if (!enabled)
    {
        // The focus and selection blends are cleared first, so a disabled image gets only the half
        // blend towards the button face, whatever the drawing style and blend colour are.
        style = (style & ~static_cast<UINT>(ILD_FOCUS | ILD_SELECTED)) | ILD_BLEND50;
        fore = GetSysColor(COLOR_BTNFACE);
    }
    if (m_imageType == itMask)
        style |= ILD_MASK;
    const COLORREF back = m_drawingStyle == dsTransparent ? CLR_NONE : CLR_DEFAULT;
    ImageList_DrawEx(m_handle, index, canvas->GetHandle(), x, y, 0, 0, back, fore, style);
}

bool TCustomImageList::GetBitmap(int index, TBitmap* image)
{
    if (!image || index < 0 || index >= GetCount())
        return false;
    image->SetSize(m_width, m_height);
    TCanvas* canvas = image->GetCanvas();
    // clNone gives the brush nothing to fill with, hence the button face. The fill comes before
    // the image because transparent drawing leaves the masked pixels as they are.
    canvas->GetBrush()->SetColor(m_bkColor == clNone ? clBtnFace : m_bkColor);
    canvas->FillRect(TRect(0, 0, m_width, m_height));
    ImageList_Draw(m_handle, index, canvas->GetHandle(), 0, 0, ILD_TRANSPARENT);
    return true;
}

void TCustomImageList::Change()
{
    if (OnChange)
        OnChange(this);
}
