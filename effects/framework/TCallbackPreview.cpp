/*
 * Draws a bitmap through a callback that fills it row by row, and keeps the bitmap at the
 * control's size while it is live. RecreateBitmap starts this; until then, and after ClearBitmap,
 * FormResize leaves the bitmap alone.
 */
#include "TCallbackPreview.h"

#include "TBitmap.h"

TCallbackPreview::TCallbackPreview(TComponent* owner) : TImage(owner)
{
    SetIncrementalDisplay(true);
    OnResize = [this](TObject*) { FormResize(); };
}

void TCallbackPreview::RecreateBitmap()
{
    m_bitmapLive = true;
    TBitmap* bitmap = GetPicture()->GetBitmap();
    // The callback receives rows as uint32_t, so the format must be 32 bits before any row is
    // drawn.
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(GetWidth(), GetHeight());
    Redraw();
}

void TCallbackPreview::Redraw()
{
    DrawRows();
    Invalidate();
}

void TCallbackPreview::FormResize()
{
    if (!m_bitmapLive)
        return;
    TBitmap* bitmap = GetPicture()->GetBitmap();
    if (bitmap->GetWidth() != GetWidth() || bitmap->GetHeight() != GetHeight())
        bitmap->SetSize(GetWidth(), GetHeight());
    // The rows are drawn again even when the size is unchanged.
    if (m_callback)
    {
        DrawRows();
        Invalidate();
    }
}

void TCallbackPreview::DrawRows()
{
    TBitmap* bitmap = GetPicture()->GetBitmap();
    // Without a callback, or with an empty bitmap, there are no rows to fill and the picture stays
    // as it is.
    if (!m_callback || bitmap->GetEmpty())
        return;
    for (int y = 0; y < bitmap->GetHeight(); ++y)
        m_callback(y, static_cast<uint32_t*>(bitmap->GetScanLine(y)));
}
