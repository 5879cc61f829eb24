/*
 * Draws an open picture as a framed thumbnail with its caption and passes clicks on to the
 * program. SetPicture gives the picture to the item and to both drop handlers, so that all three
 * agree. Paint asks Place for the geometry, fills the frame from the outside in and puts the
 * fitted caption below.
 */
#include "PicThumbBrowserItem.h"

#include "BrowserHost.h"
#include "GCanvas.h"
#include "GFileName.h"
#include "Picture.h"
#include "SkinColors.h"

#include <algorithm>
#include <cstdint>

namespace
{

const GColor kHighlightColor(67, 119, 251, 255);
const GColor kWhite(255, 255, 255, 255);
const GColor kTextColor(68, 74, 96, 255);
// A caption this much narrower than the item is drawn whole.
constexpr int kCaptionSlack = 10;

} // namespace

PicThumbBrowserItem::PicThumbBrowserItem(GcComponent* owner) : BrowserItem(owner) {}

PicThumbBrowserItem::~PicThumbBrowserItem()
{
    // The handlers are declared after the drop target and so destroyed before it; revoking first
    // keeps a drop from reaching them once they are gone.
    m_dropTarget.Revoke();
}

void PicThumbBrowserItem::SetPicture(BV::Picture* picture)
{
    m_picture = picture;
    SetHint(GetCaption());
    m_layerHandler.SetPicture(picture);
    m_dibHandler.SetPicture(picture);
    SetCursor(kHandCursor);
}

void PicThumbBrowserItem::RegisterDropHandlers()
{
    m_dropTarget.AddHandler(&m_layerHandler);
    m_dropTarget.AddHandler(&m_dibHandler);
    RegisterDropTarget(&m_dropTarget);
}

void PicThumbBrowserItem::SetHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    Invalidate();
}

GString PicThumbBrowserItem::GetCaption() const
{
    if (!m_picture)
        return GString();
    GString caption = GFileName(m_picture->GetName()).GetFileName(true);
    if (m_picture->IsModified())
        caption += "*";
    return caption;
}

// Fits the picture into the area with its proportions kept. In a 120 x 90 item the area is 108 x
// 63; a 400 x 300 picture is narrower in shape, so the height is filled, the width becomes 400 *
// 63 / 300 = 84 and offsetX is 12. A picture with a side of 0 gets the whole area.
PicThumbBrowserItem::Placement PicThumbBrowserItem::Place(int w, int h, int pw, int ph)
{
    Placement p;
    p.areaWidth = w - 2 * kMargin - 2 * kBand;
    p.areaHeight = h - 2 * kMargin - 2 * kBand - kCaptionHeight;
    int64_t tw = p.areaWidth;
    int64_t th = p.areaHeight;
    if (pw > 0 && ph > 0 && p.areaHeight != 0)
    {
        if (double(p.areaWidth) / p.areaHeight > double(pw) / ph)
            tw = int64_t(pw) * p.areaHeight / ph;
        else
            th = int64_t(p.areaWidth) * ph / pw;
    }
    // Integer division can give 0, as for a 10000 x 1 picture, so each side is at least 1.
    p.width = tw > 0 ? int(std::min<int64_t>(p.areaWidth, tw)) : 1;
    p.height = th > 0 ? int(std::min<int64_t>(p.areaHeight, th)) : 1;
    p.offsetX = (p.areaWidth - p.width) / 2;
    p.offsetY = (p.areaHeight - p.height) / 2;
    return p;
}

void PicThumbBrowserItem::Paint(GCanvas* canvas)
{
    const int w = GetWidth();
    const int h = GetHeight();
    canvas->FillRect(GRect(0, 0, w, h), g_skinColors[kFxBrowserBgColor]);
    if (!m_picture)
        return;
    const GPoint size = m_picture->GetSize();
    const Placement p = Place(w, h, size.x, size.y);
    constexpr int frame = 2 * kMargin + 2 * kBand;
    // The band is what the white rectangle leaves uncovered: in the example at Place the highlight
    // runs from 12 to 108, the white from 15 to 105 and the picture from 18 to 102.
    if (m_highlighted)
        canvas->FillRect(
            GRect(p.offsetX, p.offsetY, p.offsetX + p.width + frame, p.offsetY + p.height + frame),
            kHighlightColor);
    canvas->FillRect(GRect(p.offsetX + kBand, p.offsetY + kBand, p.offsetX + kBand + p.width + 2 * kMargin,
                           p.offsetY + kBand + p.height + 2 * kMargin),
                     kWhite);
    const int left = p.offsetX + kMargin + kBand;
    const int top = p.offsetY + kMargin + kBand;
    RenderPicture(canvas, m_picture, GRect(left, top, left + p.width, top + p.height));

    // The font must be selected before measuring, since fitting and centring use its widths.
    canvas->SelectFont(kCaptionFont, kCaptionFontHeight, false);
    const auto measure = [canvas](const GString& text) { return canvas->GetTextWidth(text); };
    const GString caption = FitCaption(GetCaption(), w, measure);
    canvas->DrawText(caption, GPoint((w - measure(caption)) / 2, h - kCaptionHeight), kTextColor);
}

GString PicThumbBrowserItem::FitCaption(const GString& caption, int width,
                                        const std::function<int(const GString&)>& measure)
{
    // At width 120, a caption of 109 stays whole and one of 110 is shortened.
    return measure(caption) >= width - kCaptionSlack ? ShortenCaption(caption, width, measure) : caption;
}

void PicThumbBrowserItem::MouseDown(TShiftState, const GPoint&) {}

void PicThumbBrowserItem::MouseUp(TShiftState, const GPoint&)
{
    if (m_picture && g_browserHost.activateFramesOfPicture)
        g_browserHost.activateFramesOfPicture(m_picture);
}
