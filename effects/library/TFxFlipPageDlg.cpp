/*
 * Builds the page-flip panel, drawing the pictures of its four corner buttons at run time. An edge
 * number ties everything about a corner together: 0 is top right, 1 bottom right, 2 top left and 3
 * bottom left. It selects the glyph, is kept as the button's tag, goes into the effect on a click
 * and indexes the button table on a refresh. The direction radios are also handled here, while the
 * sliders and colour buttons are bound to parameters by name.
 */
#include "TFxFlipPageDlg.h"

#include "FxFlipPage.h"
#include "RStr.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TSpeedButton.h"
#include "TTrackBar.h"

#include <memory>

namespace
{
const int kCornerId = 49419;
const int kDirectionId = 49956;
const int kHorizontalId = 49582;
const int kVerticalId = 50144;
const int kWidthId = 49341;
const int kHeightId = 49579;
const int kBackgroundId = 49568;
const int kBackSideId = 49970;
const int kGlyphSize = 16;

// A page with its corner turned over: the corner of the given edge number in grey.
std::unique_ptr<TBitmap> CornerGlyph(int edge)
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(kGlyphSize, kGlyphSize);
    TCanvas* canvas = glyph->GetCanvas();
    // The bottom-left pixel's colour is the transparent one.
    canvas->GetBrush()->SetColor(clOlive);
    canvas->FillRect(TRect(0, 0, kGlyphSize, kGlyphSize));
    canvas->GetBrush()->SetColor(clWhite);
    canvas->GetPen()->SetColor(clBlack);
    // The page leaves a margin, so the bottom-left pixel at (0, 15) keeps the transparent colour.
    canvas->Rectangle(2, 1, 14, 15);
    const bool right = edge == 0 || edge == 1;
    const bool bottom = edge == 1 || edge == 3;
    // Rectangle excludes its right and bottom bounds, so the outline's last column is 13 and its
    // last row 14. The offsets below point from the corner into the page.
    const int cx = right ? 13 : 2, cy = bottom ? 14 : 1;
    const int dx = right ? -7 : 7, dy = bottom ? -7 : 7;
    // For edge 1 the corner is (13, 14) and both offsets are -7, giving the triangle (6, 14), (13,
    // 7), (6, 7).
    const TPoint fold[] = {TPoint(cx + dx, cy), TPoint(cx, cy + dy), TPoint(cx + dx, cy + dy)};
    canvas->GetBrush()->SetColor(clGray);
    canvas->Polygon(fold);
    // What the turned corner uncovers.
    canvas->GetPen()->SetColor(clOlive);
    canvas->GetBrush()->SetColor(clOlive);
    const TPoint gap[] = {TPoint(cx + dx - (right ? 0 : 1), cy), TPoint(cx, cy + dy - (bottom ? 0 : 1)),
                          TPoint(cx, cy)};
    canvas->Polygon(gap);
    return glyph;
}
} // namespace

TFxFlipPageDlg::TFxFlipPageDlg(FxFlipPage* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 222);
    SetCaption(effect->GetDisplayName().GetData());

    Label3 = AddLabel(16, 8, 28, Caption(kCornerId));
    // The last argument is the edge number, which has to agree with the tests in CornerGlyph and
    // the table in UpdateControls.
    LTButton = MakeCornerButton(8, 24, 2);
    RTButton = MakeCornerButton(32, 24, 0);
    LBButton = MakeCornerButton(8, 48, 3);
    RBButton = MakeCornerButton(32, 48, 1);

    Label4 = AddLabel(104, 8, 46, FieldCaption(kDirectionId));
    HorzRadio = MakeRadio(28, 97, kHorizontalId);
    VertRadio = MakeRadio(52, 81, kVerticalId);
    // The click handlers are assigned further down, so this first choice cannot reach the effect.
    HorzRadio->SetChecked(true);

    Label5 = AddLabel(10, 80, 30, FieldCaption(kWidthId));
    HorzBar = AddTrackBar(2, 92, 159, 31, "Width", 5);
    HorzBar->SetPageSize(10);
    HorzEdit = AddIntEdit(160, 92, 33, "Width", 4);
    Label1 = AddLabel(196, 96, 8, "%");
    Label6 = AddLabel(11, 124, 29, FieldCaption(kHeightId));
    VertBar = AddTrackBar(2, 136, 159, 31, "Height", 5);
    VertBar->SetPageSize(10);
    VertEdit = AddIntEdit(160, 136, 33, "Height", 5);
    Label2 = AddLabel(197, 140, 8, "%");

    // The right edges stay where the layout puts them, whatever the captions' widths in this font.
    Label7 = AddRightLabel(13, 172, 100, Caption(kBackgroundId));
    BackButton = AddColorButton(120, 168);
    Label8 = AddRightLabel(13, 200, 100, FieldCaption(kBackSideId));
    PaperButton = AddColorButton(120, 196);

    // Only what the user typed in the edits acts.
    ActOnTypingOnly();
    HorzRadio->OnClick = [this](TObject*) { HorzRadioClick(); };
    VertRadio->OnClick = [this](TObject*) { HorzRadioClick(); };
    BindBar("Width", HorzBar, HorzEdit);
    BindBar("Height", VertBar, VertEdit);
    BindColorButton("BackgroundColor", BackButton);
    BindColorButton("PaperColor", PaperButton);
}

TSpeedButton* TFxFlipPageDlg::MakeCornerButton(int left, int top, int edge)
{
    TSpeedButton* button = new TSpeedButton(this);
    button->SetParent(this);
    button->SetBounds(left, top, 24, 24);
    // A shared non-zero group index makes the four buttons exclusive: pressing one releases the
    // others.
    button->SetGroupIndex(1);
    button->SetTag(edge);
    // The bitmap is destroyed at the end of this statement, so the button cannot rely on the
    // pointer afterwards.
    button->SetGlyph(CornerGlyph(edge).get());
    button->OnClick = [this, button](TObject*) { LTButtonClick(button); };
    return button;
}

TRadioButton* TFxFlipPageDlg::MakeRadio(int top, int width, int stringId)
{
    TRadioButton* radio = new TRadioButton(this);
    radio->SetParent(this);
    radio->SetBounds(96, top, width, 17);
    radio->SetCaption(Caption(stringId));
    return radio;
}

void TFxFlipPageDlg::UpdateControls()
{
    // Ordered by edge number, not by position on the panel. An edge outside 0 to 3 leaves the
    // buttons as they are.
    TSpeedButton* const byEdge[] = {RTButton, RBButton, LTButton, LBButton};
    if (m_effect->Edge >= 0 && m_effect->Edge <= 3)
        byEdge[m_effect->Edge]->SetDown(true);
    InternEffectPanel::UpdateControls();
    if (m_effect->Vertical)
        VertRadio->SetChecked(true);
    else
        HorzRadio->SetChecked(true);
}

void TFxFlipPageDlg::LTButtonClick(TSpeedButton* button)
{
    m_effect->Edge = int(button->GetTag());
    ParamsChanged();
}

void TFxFlipPageDlg::HorzRadioClick()
{
    // Only HorzRadio is read, whichever radio was clicked, so this relies on the two excluding
    // each other before the handler runs.
    m_effect->Vertical = !HorzRadio->GetChecked();
    ParamsChanged();
}
