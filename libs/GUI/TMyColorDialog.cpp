/*
 * Lets the user choose a colour in several ways that feed one state: CurrentColor, packed with red
 * in the low byte, and CurrentHSB, the same colour as a triple. A panel, a number field or a
 * dragged swatch writes one of the two, derives the other and refreshes the sample, the fields
 * and, unless a panel was the source, the panels. A shape's tag holds its true colour, while its
 * brush holds the gamma-corrected one for display. Swatch colours and the open page outlive the
 * dialog in two globals, read by the constructor and written back on closing.
 */
#include "TMyColorDialog.h"

#include "GcButton.h"
#include "MonitorGammaTable.h"
#include "RStr.h"
#include "TBitmap.h"
#include "TColorBar.h"
#include "TColorCombinationPanel.h"
#include "TColorRectPanel.h"
#include "TColorWheel.h"
#include "TColorWheelPanel.h"
#include "TCustomImageList.h"
#include "TGroupBox.h"
#include "THSBRGBPanel.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TPageControl.h"
#include "TShape.h"
#include "TTabSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Starts as all zeros, which is black. The constructor copies the colours into the swatch tags, so
// a later change here does not reach a dialog already built.
std::array<uint32_t, 48> CustomColors{};
int LastPage = 0;

namespace
{
constexpr int kTextCaption = 49477;
constexpr int kTextlabels[6] = {49960, 49549, 49338, 50083, 49972, 49555};
constexpr int kTextCurrentColor = 49197;
constexpr int kTextUserColors = 49280;
constexpr int kTextOk = 49860;
constexpr int kTextCancel = 49185;
constexpr int kTextHtmlCode = 49598;

constexpr int kEditLefts[6] = {8, 42, 76, 116, 150, 184};
constexpr int kEditMaxima[6] = {255, 255, 255, 359, 100, 100};
constexpr TColor kIconMask = clFuchsia;

const unsigned char* Gamma()
{
    return MonitorGammaTable.data();
}

// The drag handlers cast the source to TShape, so this test has to come before the cast. It
// compares the exact class name; null is refused.
bool IsShape(TObject* object)
{
    return object && object->ClassName() == "TShape";
}

// The pictures of the four page tabs, 16 × 16: six bars; a wheel; a rectangle; a ring round a square.
TColor IconPixel(int icon, int x, int y)
{
    // The centre lies between pixels 7 and 8. The angle from atan2 runs from -180 to 180 degrees
    // and is moved to 0..360 below.
    const float dx = x - 7.5f;
    const float dy = y - 7.5f;
    const float d = std::sqrt(dx * dx + dy * dy);
    float hue = std::atan2(dy, dx) * 180.0f / 3.14159265f;
    if (hue < 0)
        hue += 360.0f;
    const float down = y / 15.0f;
    switch (icon)
    {
    case 0:
    {
        // Each bar is two columns wide with a masked third as the gap: x = 3 and 4 are bar 1, x =
        // 5 is a gap. The sixth bar gets only column 15.
        if (x % 3 == 2 || x > 16)
            return kIconMask;
        const int bar = x / 3;
        const float v = 1.0f - down;
        const HSBFloat bars[6] = {{0, 1, v}, {120, 1, v}, {240, 1, v}, {v * 359, 1, 1}, {0, v, 1}, {0, 0, v}};
        return static_cast<TColor>(RGBToColorRef(HSBToRGB(bars[bar])));
    }
    case 1:
        // Saturation grows towards the rim: pixel (14, 7) is 6.52 from the centre and gets 0.87,
        // while (15, 7) at 7.52 is past the rim and masked.
        if (d > 7.5f)
            return kIconMask;
        return static_cast<TColor>(RGBToColorRef(HSBToRGB(hue, d / 7.5f, 1)));
    case 2:
        if (x < 1 || x > 14 || y < 1 || y > 14)
            return kIconMask;
        return static_cast<TColor>(RGBToColorRef(HSBToRGB(0, (x - 1) / 13.0f, 1 - (y - 1) / 13.0f)));
    default:
        if (d >= 5.5f && d <= 7.5f)
            return static_cast<TColor>(RGBToColorRef(HSBToRGB(hue, 1, 1)));
        if (x >= 5 && x <= 10 && y >= 5 && y <= 10)
            return static_cast<TColor>(RGBToColorRef(HSBToRGB(0, (x - 5) / 5.0f, 1 - (y - 5) / 5.0f)));
        return kIconMask;
    }
}
} // namespace

// Fills six rows of eight, one hue per row in steps of 60 degrees. Columns 0 to 3 raise brightness
// from 0 to 0.75 at full saturation; columns 4 to 7 keep full brightness and lower saturation from
// 1 to 0.25. Swatch 13 is row 1, column 5: hue 60, saturation 0.75, brightness 1. Colours already
// in the array are overwritten.
void BuildColorSwatchPalette()
{
    for (int i = 0; i < 48; ++i)
    {
        const int c = i % 8;
        const float hue = static_cast<float>(i / 8 * 60);
        const float saturation = c < 4 ? 1.0f : 1.0f - (c - 4) * 0.25f;
        const float brightness = c < 4 ? c * 0.25f : 1.0f;
        CustomColors[i] = RGBToColorRef(HSBToRGB(hue, saturation, brightness));
    }
}

TMyColorDialog::TMyColorDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(397);
    SetClientHeight(273);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kTextCaption));

    ColorPageControl = new TPageControl(this);
    ColorPageControl->SetParent(this);
    ColorPageControl->SetBounds(8, 4, 200, 168);
    std::array<TTabSheet*, 4> sheets{};
    for (TTabSheet*& sheet : sheets)
    {
        sheet = new TTabSheet(this);
        sheet->SetPageControl(ColorPageControl);
    }
    Sheet1 = sheets[0];
    Sheet2 = sheets[1];
    Sheet3 = sheets[2];
    Sheet4 = sheets[3];
    HSBRGBPanel = new THSBRGBPanel(this);
    WheelPanel = new TColorWheelPanel(this);
    RectPanel = new TColorRectPanel(this);
    CombinationPanel = new TColorCombinationPanel(this);
    // This order fixes the page index, which the switch below, LastPage and the tab pictures of
    // IconPixel all rely on.
    const std::array<TCustomPanel*, 4> panels = {HSBRGBPanel, WheelPanel, RectPanel, CombinationPanel};
    for (int i = 0; i < 4; ++i)
    {
        panels[i]->SetParent(sheets[i]);
        panels[i]->SetBounds(0, 0, 192, 140);
    }
    HSBRGBPanel->OnChange = [this](TObject*) { HSBRGBPanelChange(); };
    WheelPanel->OnChange = [this](TObject*) { WheelPanelChange(); };
    RectPanel->OnChange = [this](TObject*) { RectPanelChange(); };
    CombinationPanel->OnChange = [this](TObject*) { CombinationPanelChange(); };
    // The pages are shown by the user's choice of tab.
    ColorPageControl->OnChange = [this](TObject*)
    {
        switch (ColorPageControl->GetActivePageIndex())
        {
        case 0:
            Sheet1Show();
            break;
        case 1:
            Sheet2Show();
            break;
        case 2:
            Sheet3Show();
            break;
        case 3:
            Sheet4Show();
            break;
        default:
            break;
        }
    };

    std::array<TIntEdit*, 6> edits{};
    std::array<TLabel*, 9> labels{};
    for (int i = 0; i < 6; ++i)
    {
        edits[i] = new TIntEdit(this);
        edits[i]->SetParent(this);
        edits[i]->SetBounds(kEditLefts[i], 192, 25, 21);
        edits[i]->SetMin(0);
        edits[i]->SetMax(kEditMaxima[i]);
        edits[i]->SetTabOrder(i + 2);
        labels[i] = new TLabel(this);
        labels[i]->SetParent(this);
        labels[i]->SetBounds(kEditLefts[i], 176, 32, 13);
        // The captions stand 34 pixels apart: a point smaller, "Green" does not run into "Blue" in the
        // faces we draw with.
        labels[i]->GetFont()->SetSize(labels[i]->GetFont()->GetSize() - 1);
        labels[i]->SetCaption(LoadRStr(kTextlabels[i]));
    }
    RedEdit = edits[0];
    GreenEdit = edits[1];
    BlueEdit = edits[2];
    HueEdit = edits[3];
    SatEdit = edits[4];
    BrightEdit = edits[5];
    RedEdit->OnChange = [this](TObject*) { RedEditChange(); };
    GreenEdit->OnChange = [this](TObject*) { GreenEditChange(); };
    BlueEdit->OnChange = [this](TObject*) { BlueEditChange(); };
    HueEdit->OnChange = [this](TObject*) { HueEditChange(); };
    SatEdit->OnChange = [this](TObject*) { SatEditChange(); };
    BrightEdit->OnChange = [this](TObject*) { BrightEditChange(); };
    const char* units[3] = {"\xB0", "%", "%"};
    const int unitLefts[3] = {142, 175, 209};
    for (int i = 0; i < 3; ++i)
    {
        labels[6 + i] = new TLabel(this);
        labels[6 + i]->SetParent(this);
        labels[6 + i]->SetBounds(unitLefts[i], 196, 10, 13);
        labels[6 + i]->SetCaption(units[i]);
    }
    Label1 = labels[0];
    Label2 = labels[1];
    Label3 = labels[2];
    Label4 = labels[3];
    Label5 = labels[4];
    Label6 = labels[5];
    Label7 = labels[6];
    Label8 = labels[7];
    Label9 = labels[8];

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(224, 4, 169, 85);
    GroupBox1->SetCaption(LoadRStr(kTextCurrentColor));
    Color1 = new TShape(this);
    Color1->SetParent(GroupBox1);
    Color1->SetBounds(44, 18, 89, 33);
    Color1->SetDragMode(dmAutomatic);
    Color1->OnDragOver = [this](TObject*, TObject* source, int, int, TDragState, bool& accept)
    { Color1DragOver(source, accept); };
    Color1->OnDragDrop = [this](TObject*, TObject* source, int, int) { Color1DragDrop(source); };
    HTMLLabel = new TLabel(this);
    HTMLLabel->SetParent(GroupBox1);
    HTMLLabel->SetBounds(24, 62, 130, 13);

    ColorBox = new TGroupBox(this);
    ColorBox->SetParent(this);
    ColorBox->SetBounds(224, 96, 169, 137);
    ColorBox->SetCaption(LoadRStr(kTextUserColors));
    for (int i = 0; i < 48; ++i)
    {
        // Made without an owner, so the destructor has to delete the swatches. They stand eight to
        // a row, 18 pixels apart: swatch 13 is at (104, 38).
        TShape* swatch = new TShape(nullptr);
        Swatches[i] = swatch;
        swatch->SetParent(ColorBox);
        swatch->SetBounds(i % 8 * 18 + 14, i / 8 * 18 + 20, 16, 16);
        swatch->SetDragMode(dmAutomatic);
        swatch->SetDragKind(dkDrag);
        swatch->SetTag(static_cast<intptr_t>(CustomColors[i]));
        // The drag starts at the press itself, so that a click alone picks the swatch.
        swatch->OnMouseDown = [swatch](TObject*, TMouseButton button, TShiftState, int, int)
        {
            if (button == mbLeft)
                swatch->BeginDrag(true);
        };
        swatch->OnStartDrag = [this, swatch](TObject*, TObject*&)
        { TakeColor(static_cast<uint32_t>(swatch->GetTag())); };
        swatch->OnDragOver = [](TObject*, TObject* source, int, int, TDragState, bool& accept)
        { accept = IsShape(source); };
        swatch->OnDragDrop = [this, swatch](TObject*, TObject* source, int, int)
        { SwatchDragDrop(swatch, source); };
    }

    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(121, 238, 65, 25);
    OkButton->SetCaption(LoadRStrGString(kTextOk));
    OkButton->SetOnClick(new GFunctor1_void<TMyColorDialog, GcButton*>(this, &TMyColorDialog::OkClicked));
    OkButton->Show();
    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(201, 238, 65, 25);
    CancelButton->SetCaption(LoadRStrGString(kTextCancel));
    CancelButton->SetOnClick(
        new GFunctor1_void<TMyColorDialog, GcButton*>(this, &TMyColorDialog::CancelClicked));
    CancelButton->Show();

    HSBRGBPanel->SetGammaTable(Gamma());
    WheelPanel->SetGammaTable(Gamma());
    RectPanel->SetGammaTable(Gamma());
    CombinationPanel->SetGammaTable(Gamma());
    // The clamp keeps the stored index within the four sheets made above. FormShow loads all four
    // panels, so whichever page opens here shows the current colour.
    ColorPageControl->SetActivePageIndex(std::clamp(LastPage, 0, 3));
    MakeIcons();

    OnShow = [this](TObject*) { FormShow(); };
    OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
}

TMyColorDialog::~TMyColorDialog()
{
    for (TShape*& swatch : Swatches)
    {
        swatch->SetParent(nullptr);
        delete swatch;
        swatch = nullptr;
    }
    OkButton.reset();
    CancelButton.reset();
}

void TMyColorDialog::OkClicked(GcButton*)
{
    SetModalResult(1);
}

void TMyColorDialog::CancelClicked(GcButton*)
{
    SetModalResult(2);
}

// Draws the four pictures side by side in one 64 by 16 bitmap, which AddMasked cuts into 16 pixel
// wide images with the mask colour transparent. The pictures are then assigned to tabs that must
// already exist, so the constructor calls this after adding the sheets.
void TMyColorDialog::MakeIcons()
{
    SheetIcons = new TCustomImageList(16, 16, this);
    TBitmap picture;
    picture.SetSize(16 * 4, 16);
    for (int icon = 0; icon < 4; ++icon)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                picture.GetCanvas()->SetPixels(icon * 16 + x, y, IconPixel(icon, x, y));
    // The list reads the pixels of a bitmap that no canvas holds.
    picture.Dormant();
    SheetIcons->AddMasked(&picture, kIconMask);
    // Tabs of one width in as many rows as they need, each with its picture and no text.
    HWND tabs = ColorPageControl->GetHandle();
    SetWindowLongA(tabs, GWL_STYLE, GetWindowLongA(tabs, GWL_STYLE) | TCS_MULTILINE | TCS_FIXEDWIDTH);
    SendMessageA(tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(SheetIcons->GetHandle()));
    SendMessageA(tabs, TCM_SETITEMSIZE, 0, MAKELPARAM(32, 22));
    for (int i = 0; i < 4; ++i)
    {
        TCITEMA item{};
        item.mask = TCIF_IMAGE;
        item.iImage = i;
        SendMessageA(tabs, TCM_SETITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    ColorPageControl->Realign();
}

// Hands over the triple rather than the packed colour, which cannot carry the hue of a grey or the
// saturation of black.
void TMyColorDialog::SetAllPanels()
{
    const HSBFloat& c = CurrentHSB;
    WheelPanel->SetHSB(c.hue, c.saturation, c.brightness);
    RectPanel->SetHSB(c.hue, c.saturation, c.brightness);
    CombinationPanel->SetHSB(c.hue, c.saturation, c.brightness);
    HSBRGBPanel->SetHSB(c.hue, c.saturation, c.brightness);
}

// Starts from CurrentColor as it stands when the form is shown, so it has to be set before then.
// The triple is derived first because the panels and half of the fields read it.
void TMyColorDialog::FormShow()
{
    CurrentHSB = RGBToHSB(ColorRefToRGB(CurrentColor));
    SetAllPanels();
    UpdateSwatches();
    UpdateCurrentColor();
    UpdateEdits();
}

// Does not look at the modal result, so swatches and page are kept whichever button ended the
// dialog. The tags are saved, not the brushes, because a gamma-corrected colour would be corrected
// again at the next opening. An index of -1, no active page, is stored as 0.
void TMyColorDialog::FormClose()
{
    LastPage = std::max(0, ColorPageControl->GetActivePageIndex());
    for (int i = 0; i < 48; ++i)
        CustomColors[i] = static_cast<uint32_t>(Swatches[i]->GetTag());
}

void TMyColorDialog::Sheet1Show()
{
    HSBRGBPanel->SetHSB(CurrentHSB.hue, CurrentHSB.saturation, CurrentHSB.brightness);
}

void TMyColorDialog::Sheet2Show()
{
    WheelPanel->SetHSB(CurrentHSB.hue, CurrentHSB.saturation, CurrentHSB.brightness);
}

void TMyColorDialog::Sheet3Show()
{
    RectPanel->SetHSB(CurrentHSB.hue, CurrentHSB.saturation, CurrentHSB.brightness);
}

void TMyColorDialog::Sheet4Show()
{
    CombinationPanel->SetHSB(CurrentHSB.hue, CurrentHSB.saturation, CurrentHSB.brightness);
}

// Only the page in view changes; the others catch up when they are shown.
void TMyColorDialog::HSBRGBPanelChange()
{
    HSBRGBPanel->GetHSB(CurrentHSB.hue, CurrentHSB.saturation, CurrentHSB.brightness);
    PanelChanged();
}

void TMyColorDialog::WheelPanelChange()
{
    WheelPanel->GetHSB(CurrentHSB.hue, CurrentHSB.saturation, CurrentHSB.brightness);
    PanelChanged();
}

void TMyColorDialog::RectPanelChange()
{
    RectPanel->GetHSB(CurrentHSB.hue, CurrentHSB.saturation, CurrentHSB.brightness);
    PanelChanged();
}

void TMyColorDialog::CombinationPanelChange()
{
    CombinationPanel->GetHSB(CurrentHSB.hue, CurrentHSB.saturation, CurrentHSB.brightness);
    PanelChanged();
}

// Derives only the packed colour and leaves the triple as the panel gave it; converting back would
// lose, for instance, the hue of a grey.
void TMyColorDialog::PanelChanged()
{
    CurrentColor = RGBToColorRef(HSBToRGB(CurrentHSB));
    UpdateCurrentColor();
    UpdateEdits();
}

void TMyColorDialog::RedEditChange()
{
    ByteFieldChanged(RedEdit, 0);
}

void TMyColorDialog::GreenEditChange()
{
    ByteFieldChanged(GreenEdit, 8);
}

void TMyColorDialog::BlueEditChange()
{
    ByteFieldChanged(BlueEdit, 16);
}

void TMyColorDialog::HueEditChange()
{
    HsbFieldChanged(HueEdit);
}

void TMyColorDialog::SatEditChange()
{
    HsbFieldChanged(SatEdit);
}

void TMyColorDialog::BrightEditChange()
{
    HsbFieldChanged(BrightEdit);
}

// Replaces one byte of the packed colour: with shift 8 and value 0x80, 0x112233 becomes 0x118033.
// Here the packed colour leads and the triple is computed anew, so the hue, saturation and
// brightness fields can change too. The change came from outside the panels, so the page in view
// has to be set as well.
void TMyColorDialog::ByteFieldChanged(TIntEdit* edit, int shift)
{
    if (!edit->GetModified())
        return;
    const uint32_t value = static_cast<uint32_t>(edit->GetPosition()) & 0xFF;
    CurrentColor = (CurrentColor & ~(0xFFu << shift)) | value << shift;
    CurrentHSB = RGBToHSB(ColorRefToRGB(CurrentColor));
    UpdateCurrentColor();
    UpdateEdits();
    SetAllPanels();
}

// Changes one part of the triple and lets the packed colour follow. A saturation of 29 is stored
// as 0.295, which UpdateEdits turns into 29.5 and truncates to 29; 100 would give 1.005 and is
// held at 1. The triple is not computed back from the colour, since rounding to bytes could shift
// the other two fields.
void TMyColorDialog::HsbFieldChanged(TIntEdit* edit)
{
    if (!edit->GetModified())
        return;
    const int value = edit->GetPosition();
    // The half step makes the field show the typed value again after truncation.
    if (edit == HueEdit)
        CurrentHSB.hue = static_cast<float>(value);
    else if (edit == SatEdit)
        CurrentHSB.saturation = std::min(value * 0.01f + 0.005f, 1.0f);
    else
        CurrentHSB.brightness = std::min(value * 0.01f + 0.005f, 1.0f);
    CurrentColor = RGBToColorRef(HSBToRGB(CurrentHSB));
    UpdateCurrentColor();
    UpdateEdits();
    SetAllPanels();
}

void TMyColorDialog::TakeColor(uint32_t color)
{
    CurrentColor = color;
    CurrentHSB = RGBToHSB(ColorRefToRGB(CurrentColor));
    SetAllPanels();
    UpdateCurrentColor();
    UpdateEdits();
}

void TMyColorDialog::Color1DragOver(TObject* source, bool& accept)
{
    accept = IsShape(source);
}

void TMyColorDialog::Color1DragDrop(TObject* source)
{
    if (IsShape(source))
        TakeColor(static_cast<uint32_t>(static_cast<TShape*>(source)->GetTag()));
}

// Copies tag and brush together so that they stay a matching pair; the source's brush has already
// been through the gamma curves and must not go through them again. The new colour outlives the
// dialog through FormClose.
void TMyColorDialog::SwatchDragDrop(TShape* swatch, TObject* source)
{
    if (!IsShape(source))
        return;
    auto* shape = static_cast<TShape*>(source);
    swatch->SetTag(shape->GetTag());
    swatch->GetBrush()->SetColor(shape->GetBrush()->GetColor());
}

// The constructor fills only the tags; the brushes get their corrected colours here, when the form
// is shown.
void TMyColorDialog::UpdateSwatches()
{
    for (TShape* swatch : Swatches)
        swatch->GetBrush()->SetColor(
            static_cast<TColor>(ColorRefThroughGamma(static_cast<uint32_t>(swatch->GetTag()), Gamma())));
}

void TMyColorDialog::UpdateCurrentColor()
{
    Color1->SetTag(static_cast<intptr_t>(CurrentColor));
    Color1->GetBrush()->SetColor(static_cast<TColor>(ColorRefThroughGamma(CurrentColor, Gamma())));
    // The HTML notation puts red first, while the packed colour has it in the low byte, so the
    // bytes change places: 0x0000FF is shown as #FF0000.
    const uint32_t red = CurrentColor & 0xFF;
    const uint32_t green = CurrentColor >> 8 & 0xFF;
    const uint32_t blue = CurrentColor >> 16 & 0xFF;
    char code[16];
    std::snprintf(code, sizeof code, "#%06X", red * 65536 + green * 256 + blue);
    HTMLLabel->SetCaption(LoadRStr(kTextHtmlCode) + " " + code);
}

// TIntEdit's SetPosition does not raise OnChange, so rewriting the fields from within a field's
// own handler does not start another round.
void TMyColorDialog::UpdateEdits()
{
    RedEdit->SetPosition(static_cast<int>(CurrentColor & 0xFF));
    GreenEdit->SetPosition(static_cast<int>(CurrentColor >> 8 & 0xFF));
    BlueEdit->SetPosition(static_cast<int>(CurrentColor >> 16 & 0xFF));
    // The hue bar at position 255 gives hue 360, above the field's maximum of 359; the remainder
    // shows it as 0, the same red, while CurrentHSB keeps 360.
    HueEdit->SetPosition(static_cast<int>(CurrentHSB.hue) % 360);
    SatEdit->SetPosition(static_cast<int>(CurrentHSB.saturation * 100));
    BrightEdit->SetPosition(static_cast<int>(CurrentHSB.brightness * 100));
}
