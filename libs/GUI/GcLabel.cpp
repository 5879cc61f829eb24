/*
 * Renders the caption off screen when it is set, so that painting only copies a finished bitmap.
 * Until SetCaption has been called there is no bitmap and Paint draws nothing.
 */
#include "GcLabel.h"

#include "TBitmap.h"
#include "TCanvas.h"

namespace
{
constexpr TColor kTextColor = 0x604A44;
constexpr int kMargin = 3;
} // namespace

GcLabel::GcLabel(GcComponent* owner, const GColor& labelColor)
    : GcComponent(owner, 0), m_labelColor(labelColor)
{
}

GcLabel::~GcLabel() = default;

void GcLabel::SetCaption(const GString& caption)
{
    GcComponent::SetCaption(caption);
    auto image = std::make_unique<TBitmap>();
    TCanvas* canvas = image->GetCanvas();
    TFont* font = canvas->GetFont();
    font->SetName("Arial");
    font->SetHeight(-11);
    TFontStyles bold;
    bold << fsBold;
    font->SetStyle(bold);
    // Measured only after the font is complete, as face, height and weight decide the extent. A
    // text 40 wide gives a label of 40 + 2 * 3 = 46.
    const TSize extent = canvas->TextExtent(caption.GetData());
    SetSize(extent.cx + 2 * kMargin, extent.cy);
    image->SetSize(extent.cx + 2 * kMargin, extent.cy);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(static_cast<TColor>(m_labelColor.GetBGR()));
    canvas->FillRect(TRect(0, 0, image->GetWidth(), image->GetHeight()));
    // A clear brush draws the letters without a background box of their own.
    canvas->GetBrush()->SetStyle(bsClear);
    font->SetColor(kTextColor);
    canvas->TextOut(kMargin, 0, caption.GetData());
    m_image = std::move(image);
    Invalidate();
}

void GcLabel::Paint(GCanvas* /*canvas*/)
{
    if (!m_image)
        return;
    if (TCanvas* canvas = GetVclCanvas())
        canvas->Draw(0, 0, m_image.get());
}
