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

    canvas->SelectFont(kCaptionFont, kCaptionFontHeight, false);
    const auto measure = [canvas](const GString& text) { return canvas->GetTextWidth(text); };
    GString caption = GetCaption();
    int margin = 0;
    if (const int width = measure(caption); width < w)
        margin = (w - width) / 2;
    else
        caption = ShortenCaption(caption, w, measure);
    canvas->FillRect(GRect(margin - 1, h - kBandTop, w - margin + 1, h - 1), kBandColor);
    canvas->DrawText(caption, GPoint(margin, h - kBandTop), kTextColor);
}

void FxThumbBrowserItem::Click(TShiftState, const GPoint&)
{
    if (g_browserHost.applyBrowserEffect)
        g_browserHost.applyBrowserEffect(m_index);
}
