/*
 * Shows one effect's sample picture with a caption band across its lower edge, and hands the
 * item's index to the host on a click. SetEffect supplies the index, caption and picture that
 * Paint and Click rely on. The caption is fitted anew at each painting, so it follows the item's
 * current width.
 */
#include "FxThumbBrowserItem.h"

#include "BrowserHost.h"
#include "GCanvas.h"
#include "Picture.h"

namespace
{

const GColor kBandColor(240, 240, 240, 255);
const GColor kTextColor(68, 74, 96, 255);
// The caption band's height above the item's bottom edge.
constexpr int kBandTop = 14;

} // namespace

FxThumbBrowserItem::FxThumbBrowserItem(GcComponent* owner) : BrowserItem(owner) {}

FxThumbBrowserItem::~FxThumbBrowserItem() = default;

void FxThumbBrowserItem::SetEffect(int index, const GString& caption, BV::Picture* picture)
{
    m_index = index;
    m_caption = caption;
    // Deletes the sample held before, so the picture passed must not be that same object.
    m_sample.reset(picture);
    SetHint(caption);
    SetCursor(index == 0 ? kNoCursor : kHandCursor);
}

void FxThumbBrowserItem::Paint(GCanvas* canvas)
{
    GcComponent::Paint(canvas);
    const int w = GetWidth();
    const int h = GetHeight();
    RenderPicture(canvas, m_sample.get(), GRect(0, 0, w, h));

    // Selected before the caption is measured, so that the widths belong to the font it is drawn
    // in.
    canvas->SelectFont(kCaptionFont, kCaptionFontHeight, false);
    const auto measure = [canvas](const GString& text) { return canvas->GetTextWidth(text); };
    int margin = 0;
    const GString caption = FitCaption(GetCaption(), w, measure, margin);
    canvas->FillRect(GRect(margin - 1, h - kBandTop, w - margin + 1, h - 1), kBandColor);
    canvas->DrawText(caption, GPoint(margin, h - kBandTop), kTextColor);
}

GString FxThumbBrowserItem::FitCaption(const GString& caption, int width,
                                       const std::function<int(const GString&)>& measure, int& margin)
{
    // A caption exactly as wide as the item is already shortened. At width 100 a text of 60 gets
    // margin 20, and Paint's band runs from 19 to 81.
    if (const int textWidth = measure(caption); textWidth < width)
    {
        margin = (width - textWidth) / 2;
        return caption;
    }
    margin = 0;
    return ShortenCaption(caption, width, measure);
}

void FxThumbBrowserItem::Click(TShiftState, const GPoint&)
{
    // The host's callback may be unset, and the click then does nothing. Index 0 is passed on like
    // the others.
    if (g_browserHost.applyBrowserEffect)
        g_browserHost.applyBrowserEffect(m_index);
}
