/*
 * Draws a page's title over the container's own background. The text is kept as the container's
 * caption and read again at each paint, so changing it only needs a repaint.
 */
#include "TutorPageHeader.h"

#include "TBrush.h"
#include "TCanvas.h"
#include "TFont.h"

TutorPageHeader::TutorPageHeader(GcComponent* owner) : GcContainer(owner, nullptr, 0)
{
    SetFixedSize(GPoint(kWidth, kHeight));
    SetSize(kWidth, kHeight);
    SetDoubleBuffered(true);
}

TutorPageHeader::~TutorPageHeader() = default;

void TutorPageHeader::SetCaption(const GString& caption)
{
    GcContainer::SetCaption(caption);
    Invalidate();
}

void TutorPageHeader::Paint(GCanvas* canvas)
{
    // The background has to come first, or it would cover the title.
    GcContainer::Paint(canvas);
    TCanvas* vcl = GetVclCanvas();
    if (!vcl)
        return;
    // A clear brush keeps TextOut from filling a box behind the letters.
    vcl->GetBrush()->SetStyle(bsClear);
    TFont* font = vcl->GetFont();
    font->SetName("Arial");
    TFontStyles bold;
    bold << fsBold;
    font->SetStyle(bold);
    font->SetSize(12);
    font->SetColor(0x000000);
    vcl->TextOut(10, 6, GetCaption().GetData());
}
