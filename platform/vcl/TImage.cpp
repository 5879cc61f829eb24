/*
 * Shows a picture within the control's client area. A change of the picture arrives through its
 * OnChange in PictureChanged, which hands the transparency on, resizes the control and repaints.
 * The layout setters only repaint, since DestRect works the placement out anew at each Paint.
 */
#include "TImage.h"

TImage::TImage(TComponent* owner) : TGraphicControl(owner)
{
    SetControlStyle(GetControlStyle() | csReplicatable);
    SetBounds(0, 0, 105, 105);
    m_picture.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage()
{
    // m_picture outlives this body, so the callback holding this is cut before the members are
    // destroyed.
    m_picture.OnChange = nullptr;
}

TCanvas* TImage::GetCanvas()
{
    if (m_picture.Empty())
    {
        TBitmap* bitmap = m_picture.GetBitmap();
        // Without a size of its own, the new bitmap would leave the caller nothing to draw on.
        bitmap->SetSize(GetWidth(), GetHeight());
    }
    return m_picture.GetBitmap()->GetCanvas();
}

void TImage::SetStretch(bool value)
{
    if (value == m_stretch)
        return;
    m_stretch = value;
    Invalidate();
}

void TImage::SetCenter(bool value)
{
    if (value == m_center)
        return;
    m_center = value;
    Invalidate();
}

void TImage::SetProportional(bool value)
{
    if (value == m_proportional)
        return;
    m_proportional = value;
    Invalidate();
}

void TImage::SetTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    // The flag has to reach the graphic as well, so a repaint alone isn't enough.
    PictureChanged();
}

void TImage::PictureChanged()
{
    if (TGraphic* graphic = m_picture.GetGraphic())
        graphic->SetTransparent(m_transparent);
    AdjustSize();
    Invalidate();
}

bool TImage::CanAutoSize(int& newWidth, int& newHeight)
{
    // An empty picture declines, so the control keeps its size instead of shrinking to nothing.
    if (m_picture.Empty())
        return false;
    newWidth = m_picture.GetWidth();
    newHeight = m_picture.GetHeight();
    return true;
}

TRect TImage::DestRect()
{
    const int cw = GetClientWidth();
    const int ch = GetClientHeight();
    int w = m_picture.GetWidth();
    int h = m_picture.GetHeight();
    // Proportional alone only shrinks; a picture that already fits keeps its size. The test for
    // positive sizes also guards the divisions below.
    if (w > 0 && h > 0 && (m_stretch || (m_proportional && (w > cw || h > ch))))
    {
        if (m_proportional)
        {
            // The largest size of the picture's aspect that fits: the width fills unless the
            // height would then overflow.
            if (static_cast<long long>(cw) * h <= static_cast<long long>(ch) * w)
            {
                // A 200 by 100 picture in a 100 by 100 client area compares 10000 with 20000 and
                // becomes 100 by 50; centring then puts it at (0, 25).
                h = static_cast<int>(static_cast<long long>(h) * cw / w);
                w = cw;
            }
            else
            {
                w = static_cast<int>(static_cast<long long>(w) * ch / h);
                h = ch;
            }
        }
        else
        {
            w = cw;
            h = ch;
        }
    }
    TRect r = Bounds(0, 0, w, h);
    if (m_center)
    {
        const int dx = (cw - w) / 2;
        const int dy = (ch - h) / 2;
        r = Bounds(dx, dy, w, h);
    }
    return r;
}

void TImage::Paint()
{
    TGraphic* graphic = m_picture.GetGraphic();
    if (!graphic || graphic->GetEmpty())
        return;
    // Qualified because TImage's own GetCanvas is the picture's bitmap canvas, not the surface the
    // control is painted on.
    TCanvas* canvas = TGraphicControl::GetCanvas();
    const TRect dest = DestRect();
    if (dest.Width() == graphic->GetWidth() && dest.Height() == graphic->GetHeight())
        canvas->Draw(dest.left, dest.top, graphic);
    else
        canvas->StretchDraw(dest, graphic);
}
