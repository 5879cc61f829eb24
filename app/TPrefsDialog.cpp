/*
 * Lets the user edit copies of the settings and writes them back only on OK. The constructor
 * copies g_config and the loader settings, builds four sheets and calls RefreshControls, which
 * shows the copies in the controls. The undo boxes and the gamma controls change the copy at once
 * through their handlers; the other values stay in their controls until OkClick collects them and
 * assigns both copies. While code sets controls, m_refreshing is raised and the handlers that
 * check it return at once, so showing a value is not mistaken for input. The gamma page also draws
 * a test pattern with solid swatches that follow the chosen values.
 */
#include "TPrefsDialog.h"

#include "DialogControls.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcMessageDlg.h"
#include "GcNumEdit.h"
#include "RStr.h"
#include "TBitmap.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TFloatEdit.h"
#include "TGroupBox.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPageControl.h"
#include "TTabSheet.h"
#include "TTrackBar.h"
#include "TUpDown.h"

#include <algorithm>
#include <cmath>

namespace
{

// Size of both the image control and its bitmap, so the pattern is made pixel for pixel. Scaling
// would blur its single-pixel checks.
constexpr int kGammaImageWidth = 337;
constexpr int kGammaImageHeight = 78;

TTabSheet* MakeSheet(TPageControl* pages, TComponent* owner, int caption)
{
    auto* sheet = new TTabSheet(owner);
    sheet->SetPageControl(pages);
    sheet->SetCaption(LoadRStrGString(caption).GetData());
    return sheet;
}

TGroupBox* MakeGroup(TWinControl* parent, TComponent* owner, int left, int top, int width, int height,
                     int caption)
{
    auto* group = new TGroupBox(owner);
    group->SetParent(parent);
    group->SetBounds(left, top, width, height);
    group->SetCaption(LoadRStrGString(caption).GetData());
    return group;
}

TCheckBox* MakeBox(TWinControl* parent, TComponent* owner, int left, int top, int width, int caption,
                   TNotifyEvent onClick = nullptr)
{
    auto* box = new TCheckBox(owner);
    box->SetParent(parent);
    box->SetBounds(left, top, width, 17);
    box->SetCaption(LoadRStrGString(caption).GetData());
    // The handler is optional. A box made without one is read only when OK is pressed.
    box->OnClick = std::move(onClick);
    return box;
}

TTrackBar* MakeBar(TWinControl* parent, TComponent* owner, int left, int top, int width, int minimum,
                   int maximum, int frequency)
{
    auto* bar = new TTrackBar(owner);
    bar->SetParent(parent);
    bar->SetBounds(left, top, width, 28);
    // The maximum goes first, so that a minimum such as 25 is not set while the upper limit may
    // still lie below it.
    bar->SetMax(maximum);
    bar->SetMin(minimum);
    // Ticks, arrow keys and page keys share one step. For the gamma sliders 25 means 0.25.
    bar->SetFrequency(frequency);
    bar->SetLineSize(frequency);
    bar->SetPageSize(frequency);
    return bar;
}

TFloatEdit* MakeGammaEdit(TWinControl* parent, TComponent* owner, int top)
{
    auto* edit = new TFloatEdit(owner);
    edit->SetParent(parent);
    edit->SetBounds(264, top, 41, 21);
    // The same limits as the gamma sliders, which count in hundredths from 25 to 700, and as the
    // clamp in TypedGamma. The three belong together.
    edit->SetMin(0.25f);
    edit->SetMax(7.0f);
    return edit;
}

std::unique_ptr<GcNumEdit> MakeNumEdit(TWinControl* parent, int left, int top, int minimum, int maximum)
{
    // Made without an owner, so the returned unique_ptr is what deletes the field. The range is
    // set before the value, which starts at the lower limit.
    auto edit = std::make_unique<GcNumEdit>(nullptr);
    edit->SetRange(minimum, maximum);
    edit->SetStep(1);
    edit->SetValue(minimum);
    edit->SetParentWindow(parent);
    edit->SetBounds(left, top, 41, 21);
    edit->Show();
    return edit;
}

// A value of a field that shows two decimals, as the user typed it: the field keeps it in single
// precision, which would store 2.29 as 2.2899999.
double TypedGamma(const TFloatEdit& edit)
{
    // Rounds to four decimals: 2.29 in single precision times 10000 is about 22899.9996, which
    // becomes 22900 and then 2.29. The clamp keeps the result above zero, as SwatchLevel divides
    // by it.
    return std::clamp(std::round(double(edit.GetPosition()) * 10000.0) / 10000.0, 0.25, 7.0);
}

void FillRect(uint32_t* pixels, int width, int height, int left, int top, int right, int bottom,
              uint32_t color)
{
    // Right and bottom are exclusive. The limits are cut to the picture, so a rectangle partly
    // outside is clipped and an empty or reversed one draws nothing.
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
            pixels[size_t(y) * width + x] = color;
}

} // namespace

int TPrefsDialog::SwatchLevel(double gamma)
{
    // Raises the middle level 127 to the power 1/gamma on a scale from 0 to 1 and cuts the result
    // to a whole level. Gamma 2 gives 255 * 0.7057 = 179.96, so 179; gamma 0.25 gives 15. A higher
    // gamma makes a lighter swatch. Gamma must not be zero.
    return static_cast<int>(255.0 * std::pow(127.0 / 255.0, 1.0 / gamma));
}

// Converts to the slider's hundredths, cutting off the rest: 2.5 gives 250 and 2.234 gives 223.
// The small addition is far below one step and matters only for a value a rounding error short of
// a whole number.
int TPrefsDialog::SliderPosition(double gamma)
{
    // A typed 2.29 is 228.99999... times 100 in binary: the step it names is meant.
    return static_cast<int>(gamma * 100.0 + 1e-6);
}

void TPrefsDialog::DrawTestPattern(uint32_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Opaque black is the start for each pixel; the outermost pixels on all four sides
            // keep it as a frame.
            uint32_t color = 0xFF000000;
            if (x > 0 && y > 0 && x < width - 1 && y < height - 1 && height > 1)
            {
                // Divides the inside into four bands from top to bottom. With a height of 78 they
                // begin at the rows 1, 21, 40 and 59.
                const int band = std::min(((y - 1) * 4) / (height - 1), 3);
                // Lights every second pixel like a chessboard. Seen from a distance, full and
                // black pixels mix to half brightness, against which the solid swatches can be
                // compared.
                if ((x + y) % 2 == 1)
                    color |= band == 0   ? 0xFF0000u
                             : band == 1 ? 0x00FF00u
                             : band == 2 ? 0x0000FFu
                                         : 0xFFFFFFu;
            }
            pixels[size_t(y) * width + x] = color;
        }
}

void TPrefsDialog::DrawSwatches(uint32_t* pixels, int width, int height, bool on, double red, double green,
                                double blue)
{
    // Two rows are taken off the height below, so at least three are needed.
    if (!pixels || width <= 0 || height <= 2)
        return;
    // c is the height of a strip and r the margin above and below its swatch. A height of 78 gives
    // c = 76 / 4 = 19 and r = 19 / 4 = 4.
    const int c = (height - 2) / 4;
    const int r = c / 4;
    // With the correction off, each swatch shows the plain middle level, whatever gamma is set.
    const uint32_t vr = on ? uint32_t(SwatchLevel(red)) : 127u;
    const uint32_t vg = on ? uint32_t(SwatchLevel(green)) : 127u;
    const uint32_t vb = on ? uint32_t(SwatchLevel(blue)) : 127u;
    // Leaves a quarter of the width on both sides, where the pattern stays visible beside the
    // swatch: a width of 337 gives the columns 84 to 252.
    const int left = width / 4;
    const int right = width - width / 4;
    // For the height 78 the four swatches fill the rows 4 to 14, 24 to 34, 44 to 54 and 63 to 73.
    // Each lies inside the pattern band of its own colour, so a change of the strip sums here must
    // be checked against the bands in DrawTestPattern.
    FillRect(pixels, width, height, left, r, right, c - r, 0xFF000000 | vr << 16);
    FillRect(pixels, width, height, left, c + r + 1, right, 2 * c - r + 1, 0xFF000000 | vg << 8);
    FillRect(pixels, width, height, left, 2 * c + r + 2, right, 3 * c - r + 2, 0xFF000000 | vb);
    FillRect(pixels, width, height, left, 3 * c + r + 2, right, 4 * c - r + 2,
             0xFF000000 | vr << 16 | vg << 8 | vb);
}

// The loader settings are optional: without them the dialog works on default values, and OkClick
// writes none back.
TPrefsDialog::TPrefsDialog(TComponent* owner, LoaderSettings* loading)
    : DialogSkinForm(owner), m_loading(loading), m_copy(g_config),
      m_loadingCopy(loading ? *loading : LoaderSettings())
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(377);
    SetClientHeight(294);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(49453));

    PageControl = new TPageControl(this);
    PageControl->SetParent(this);
    PageControl->SetBounds(4, 4, 369, 249);
    GammaSheet = MakeSheet(PageControl, this, 49768);
    UndoSheet = MakeSheet(PageControl, this, 50108);
    MiscSheet = MakeSheet(PageControl, this, 49377);
    OtherSheet = MakeSheet(PageControl, this, 50026);

    // Monitor gamma: a slider and a number field per colour, the test picture below.
    GammaEnabled = MakeBox(GammaSheet, this, 8, 12, 340, 49769, [this](TObject* s) { GammaEnabledClick(s); });
    GammaRedBar = MakeBar(GammaSheet, this, 8, 36, 248, 25, 700, 25);
    GammaGreenBar = MakeBar(GammaSheet, this, 8, 68, 248, 25, 700, 25);
    GammaBlueBar = MakeBar(GammaSheet, this, 8, 100, 248, 25, 700, 25);
    // Attached only after MakeBar has set the ranges: GammaBarChanged uses the number fields,
    // which do not exist yet at this point.
    GammaRedBar->OnChange = [this](TObject* s) { GammaRedBarChange(s); };
    GammaGreenBar->OnChange = [this](TObject* s) { GammaGreenBarChange(s); };
    GammaBlueBar->OnChange = [this](TObject* s) { GammaBlueBarChange(s); };
    GammaRedEdit = MakeGammaEdit(GammaSheet, this, 40);
    GammaGreenEdit = MakeGammaEdit(GammaSheet, this, 72);
    GammaBlueEdit = MakeGammaEdit(GammaSheet, this, 104);
    GammaRedEdit->OnChange = [this](TObject* s) { GammaRedEditChange(s); };
    GammaGreenEdit->OnChange = [this](TObject* s) { GammaGreenEditChange(s); };
    GammaBlueEdit->OnChange = [this](TObject* s) { GammaBlueEditChange(s); };
    GammaImage = new TImage(this);
    GammaImage->SetParent(GammaSheet);
    GammaImage->SetBounds(12, 132, kGammaImageWidth, kGammaImageHeight);
    TBitmap* bitmap = GammaImage->GetPicture()->GetBitmap();
    // 32 bits per pixel, so that a scan line can be read and written as an array of uint32_t here
    // and in RepaintSwatches.
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(kGammaImageWidth, kGammaImageHeight);
    std::vector<uint32_t> pattern(size_t(kGammaImageWidth) * kGammaImageHeight);
    DrawTestPattern(pattern.data(), kGammaImageWidth, kGammaImageHeight);
    // Copied line by line through GetScanLine, so nothing depends on how the bitmap orders its
    // rows in memory.
    for (int y = 0; y < kGammaImageHeight; ++y)
        std::copy_n(pattern.data() + size_t(y) * kGammaImageWidth, kGammaImageWidth,
                    static_cast<uint32_t*>(bitmap->GetScanLine(y)));

    // Undo and redo.
    UndoBox = MakeGroup(UndoSheet, this, 8, 8, 345, 129, 50108);
    UndoActiveBox = MakeBox(UndoBox, this, 16, 24, 250, 50260, [this](TObject* s) { UndoActiveBoxClick(s); });
    UndoMBBox = MakeBox(UndoBox, this, 16, 50, 250, 49498, [this](TObject* s) { UndoMBBoxClick(s); });
    UndoStepsBox = MakeBox(UndoBox, this, 16, 74, 250, 50259, [this](TObject* s) { UndoStepsBoxClick(s); });
    RedoActiveBox =
        MakeBox(UndoBox, this, 16, 100, 250, 50261, [this](TObject* s) { RedoActiveBoxClick(s); });
    MBEdit = MakeNumEdit(UndoBox, 272, 48, 1, 1000);
    StepsEdit = MakeNumEdit(UndoBox, 272, 72, 1, 100);

    // Slideshow.
    Diaschau = MakeGroup(MiscSheet, this, 8, 8, 345, 161, 49377);
    Label2 = MakeLabelBefore(Diaschau, this, 190, 19, Colon(49613));
    IntervalEdit = MakeNumEdit(Diaschau, 194, 16, 1, 180);
    IntervalEdit->SetOnChange(
        new GFunctor1_void<TPrefsDialog, GcNumEdit*>(this, &TPrefsDialog::IntervalEditChange));
    Label3 = MakeLabel(Diaschau, this, 240, 19, LoadRStrGString(50013));
    IntervalBar = MakeBar(Diaschau, this, 8, 44, 329, 1, 180, 10);
    // Overrides the step of 10 from MakeBar, so that the arrow keys reach each value from 1 to
    // 180. Ticks and page keys keep 10.
    IntervalBar->SetLineSize(1);
    IntervalBar->OnChange = [this](TObject* s) { IntervalBarChange(s); };
    LoopBox = MakeBox(Diaschau, this, 16, 80, 320, 50188);
    ShrinkBox = MakeBox(Diaschau, this, 16, 104, 320, 49326);
    StretchBox = MakeBox(Diaschau, this, 16, 128, 320, 49327);

    // Other settings.
    OtherBox = MakeGroup(OtherSheet, this, 8, 8, 345, 205, 50024);
    ExifReadBox = MakeBox(OtherBox, this, 16, 20, 320, 49471);
    AutoSizeBox = MakeBox(OtherBox, this, 16, 44, 320, 49319);
    JpxBox = MakeBox(OtherBox, this, 16, 68, 320, 49618, [this](TObject* s) { OnJpxBoxClick(s); });
    JpxDescriptionBox = MakeBox(OtherBox, this, 32, 92, 304, 50285);
    SaveAsCopyBox = MakeBox(OtherBox, this, 16, 116, 320, 50382, [this](TObject* s) { OnJpxBoxClick(s); });
    NewsCenterBox = MakeBox(OtherBox, this, 16, 140, 320, 50397, [this](TObject* s) { OnJpxBoxClick(s); });
    LabelRecentFilesNumber = MakeLabel(OtherBox, this, 16, 179, Colon(49234));
    RecentFilesEdit = new TEdit(this);
    RecentFilesEdit->SetParent(OtherBox);
    RecentFilesEdit->SetBounds(278, 176, 43, 21);
    UpDownRecentFilesNumber = new TUpDown(this);
    UpDownRecentFilesNumber->SetParent(OtherBox);
    UpDownRecentFilesNumber->SetBounds(321, 176, 15, 21);
    UpDownRecentFilesNumber->SetMin(0);
    UpDownRecentFilesNumber->SetMax(30);
    // Ties the arrows to the edit field, at whose right edge (278 + 43 = 321) they stand.
    // RefreshControls and OkClick use the position of the arrows, not the text of the field.
    UpDownRecentFilesNumber->SetAssociate(RecentFilesEdit);

    OkButton = MakeButton(this, 108, 261, 73, 49860);
    OkButton->SetOnClick(new GFunctor1_void<TPrefsDialog, GcButton*>(this, &TPrefsDialog::OkClick));
    CancelButton = MakeButton(this, 196, 261, 73, 49185);
    CancelButton->SetShortCut(27);
    CancelButton->SetOnClick(new GFunctor1_void<TPrefsDialog, GcButton*>(this, &TPrefsDialog::CancelClick));
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);

    PageControl->SetActivePage(OtherSheet);
    // Remembers the stored answer as it was at opening; OkClick compares the box with it to see
    // whether the user changed anything.
    m_copyBoxAtOpen = GcMessageDlg::GetStoredResult(kSaveQuestionId) == kAnswerCopy;
    RefreshControls();
    // RefreshControls leaves this box alone, so it is set here. Its click handler can change the
    // state of the description box, which is why that one is enabled last.
    SaveAsCopyBox->SetChecked(m_copyBoxAtOpen);
    // Whatever JpxBox shows, the description box starts enabled.
    JpxDescriptionBox->SetEnabled(true);
}

TPrefsDialog::~TPrefsDialog()
{
    // The skinned components go before the windows they lie on.
    OkButton.reset();
    CancelButton.reset();
    IntervalEdit.reset();
    StepsEdit.reset();
    MBEdit.reset();
}

void TPrefsDialog::RefreshControls()
{
    // Raised for the whole method, since setting a control can call its handler, and some handlers
    // call this method again. It must be lowered on each way out, so an early return in between
    // would leave the handlers dead.
    m_refreshing = true;
    const UndoSettings& undo = m_copy.undoSettings;
    StepsEdit->SetValue(undo.maxSteps);
    MBEdit->SetValue(undo.maxMB);
    UndoActiveBox->SetChecked(undo.undoOn);
    RedoActiveBox->SetChecked(undo.redoOn);
    UndoStepsBox->SetChecked(undo.limitSteps);
    UndoMBBox->SetChecked(undo.limitMemory);
    // A limit can be typed only while undo is on and that limit is ticked.
    StepsEdit->SetEnabled(undo.undoOn && undo.limitSteps);
    MBEdit->SetEnabled(undo.undoOn && undo.limitMemory);
    // These boxes are only greyed while undo is off; their ticks still show the stored values.
    for (TCheckBox* box : {RedoActiveBox, UndoMBBox, UndoStepsBox})
        box->SetEnabled(undo.undoOn);

    // Field and slider are both set from the copy, and their handlers do nothing meanwhile. The
    // copy thus keeps its exact value, even one the slider cannot show, such as 2.234.
    GammaRedEdit->SetPosition(float(m_copy.redGamma));
    GammaGreenEdit->SetPosition(float(m_copy.greenGamma));
    GammaBlueEdit->SetPosition(float(m_copy.blueGamma));
    GammaRedBar->SetPosition(SliderPosition(m_copy.redGamma));
    GammaGreenBar->SetPosition(SliderPosition(m_copy.greenGamma));
    GammaBlueBar->SetPosition(SliderPosition(m_copy.blueGamma));
    GammaEnabled->SetChecked(m_copy.monitorGammaOn);
    for (TWinControl* control : std::initializer_list<TWinControl*>{
             GammaRedBar, GammaGreenBar, GammaBlueBar, GammaRedEdit, GammaGreenEdit, GammaBlueEdit})
        control->SetEnabled(m_copy.monitorGammaOn);
    if (PageControl->GetActivePage() == GammaSheet)
        RepaintSwatches();

    NewsCenterBox->SetChecked(m_copy.showNewsCenter);
    JpxBox->SetChecked(m_loadingCopy.applyJPX);
    JpxDescriptionBox->SetChecked(m_loadingCopy.jpxImportDescription);
    IntervalBar->SetPosition(m_copy.slideshowInterval);
    IntervalEdit->SetValue(m_copy.slideshowInterval);
    LoopBox->SetChecked(m_copy.slideshowLoop);
    // Two flags in one number: 1 for ShrinkBox, 2 for StretchBox, so 3 ticks both. OkClick puts
    // them together the same way.
    ShrinkBox->SetChecked((m_copy.slideshowDisplay & 1) != 0);
    StretchBox->SetChecked((m_copy.slideshowDisplay & 2) != 0);
    ExifReadBox->SetChecked(m_loadingCopy.readExif);
    AutoSizeBox->SetChecked(m_copy.autoSize);
    UpDownRecentFilesNumber->SetPosition(m_copy.recentFilesNumber);
    m_refreshing = false;
}

void TPrefsDialog::RepaintSwatches()
{
    TBitmap* bitmap = GammaImage->GetPicture()->GetBitmap();
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    // The whole picture is copied out, painted and copied back. DrawSwatches touches only its four
    // rectangles, so the pattern around them survives, and as their place depends on the size
    // alone, new swatches cover the old ones completely.
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(static_cast<const uint32_t*>(bitmap->GetScanLine(y)), width,
                    pixels.data() + size_t(y) * width);
    DrawSwatches(pixels.data(), width, height, m_copy.monitorGammaOn, m_copy.redGamma, m_copy.greenGamma,
                 m_copy.blueGamma);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + size_t(y) * width, width, static_cast<uint32_t*>(bitmap->GetScanLine(y)));
    // The pixels were written straight into the bitmap, so the control has to be told to paint
    // itself again.
    GammaImage->Invalidate();
}

void TPrefsDialog::UndoActiveBoxClick(TObject*)
{
    if (m_refreshing)
        return;
    // The change goes into the copy first, because RefreshControls reads the copy to decide which
    // undo controls are enabled.
    m_copy.undoSettings.undoOn = UndoActiveBox->GetChecked();
    RefreshControls();
}

void TPrefsDialog::UndoMBBoxClick(TObject*)
{
    if (m_refreshing)
        return;
    m_copy.undoSettings.limitMemory = UndoMBBox->GetChecked();
    RefreshControls();
}

void TPrefsDialog::UndoStepsBoxClick(TObject*)
{
    if (m_refreshing)
        return;
    m_copy.undoSettings.limitSteps = UndoStepsBox->GetChecked();
    RefreshControls();
}

void TPrefsDialog::RedoActiveBoxClick(TObject*)
{
    if (m_refreshing)
        return;
    m_copy.undoSettings.redoOn = RedoActiveBox->GetChecked();
    RefreshControls();
}

void TPrefsDialog::GammaEnabledClick(TObject*)
{
    if (m_refreshing)
        return;
    // RefreshControls then enables or greys the six gamma controls and, with the gamma page in
    // front, repaints the swatches, which fall back to 127 when the box is off.
    m_copy.monitorGammaOn = GammaEnabled->GetChecked();
    RefreshControls();
}

// Serves all three colours; gamma refers to the colour's value inside m_copy, so the assignment is
// already the stored change. Position 225 gives 2.25. Should the field report its new position as
// a change, GammaEditChanged arrives at the same 2.25 and the same slider position.
void TPrefsDialog::GammaBarChanged(TTrackBar* bar, TFloatEdit* edit, double& gamma)
{
    if (m_refreshing)
        return;
    gamma = bar->GetPosition() * 0.01;
    edit->SetPosition(float(gamma));
    RepaintSwatches();
}

void TPrefsDialog::GammaEditChanged(TFloatEdit* edit, TTrackBar* bar, double& gamma)
{
    if (m_refreshing)
        return;
    gamma = TypedGamma(*edit);
    // Keeps the slider's handler quiet. A typed 2.234 moves the slider to 223, and without the
    // flag GammaBarChanged would write 2.23 back into the copy and the field.
    m_refreshing = true;
    bar->SetPosition(SliderPosition(gamma));
    m_refreshing = false;
    RepaintSwatches();
}

void TPrefsDialog::GammaRedBarChange(TObject*)
{
    GammaBarChanged(GammaRedBar, GammaRedEdit, m_copy.redGamma);
}

void TPrefsDialog::GammaGreenBarChange(TObject*)
{
    GammaBarChanged(GammaGreenBar, GammaGreenEdit, m_copy.greenGamma);
}

void TPrefsDialog::GammaBlueBarChange(TObject*)
{
    GammaBarChanged(GammaBlueBar, GammaBlueEdit, m_copy.blueGamma);
}

void TPrefsDialog::GammaRedEditChange(TObject*)
{
    GammaEditChanged(GammaRedEdit, GammaRedBar, m_copy.redGamma);
}

void TPrefsDialog::GammaGreenEditChange(TObject*)
{
    GammaEditChanged(GammaGreenEdit, GammaGreenBar, m_copy.greenGamma);
}

void TPrefsDialog::GammaBlueEditChange(TObject*)
{
    GammaEditChanged(GammaBlueEdit, GammaBlueBar, m_copy.blueGamma);
}

void TPrefsDialog::IntervalBarChange(TObject*)
{
    if (m_refreshing)
        return;
    // Needs no flag, as the field does not report a value set from code. The copy is not touched
    // here; OkClick reads the slider.
    IntervalEdit->SetValue(IntervalBar->GetPosition());
}

void TPrefsDialog::IntervalEditChange(GcNumEdit*)
{
    // Set from code the field fires nothing; typed into, it moves the slider.
    if (m_refreshing)
        return;
    // Otherwise the slider's handler would set the field again while the user is typing in it.
    m_refreshing = true;
    IntervalBar->SetPosition(IntervalEdit->GetIntValue());
    m_refreshing = false;
}

void TPrefsDialog::OnJpxBoxClick(TObject*)
{
    // Looks only at JpxBox, whichever of the three boxes sharing this handler was clicked.
    JpxDescriptionBox->SetEnabled(JpxBox->GetChecked());
}

void TPrefsDialog::OkClick(GcButton*)
{
    // Collects what is still only in the controls; the limits in the two number fields, for
    // example, have no handler. The gamma values are not read here, since their handlers have
    // already put them into the copy.
    UndoSettings& undo = m_copy.undoSettings;
    undo.undoOn = UndoActiveBox->GetChecked();
    undo.redoOn = RedoActiveBox->GetChecked();
    undo.limitSteps = UndoStepsBox->GetChecked();
    undo.limitMemory = UndoMBBox->GetChecked();
    undo.maxMB = MBEdit->GetIntValue();
    undo.maxSteps = StepsEdit->GetIntValue();
    // Left as it was, the box keeps the question (or the answer stored before) as it was.
    if (SaveAsCopyBox->GetChecked() != m_copyBoxAtOpen)
        GcMessageDlg::StoreResult(kSaveQuestionId,
                                  SaveAsCopyBox->GetChecked() ? kAnswerCopy : kAnswerOverwrite);
    m_copy.showNewsCenter = NewsCenterBox->GetChecked();
    m_loadingCopy.applyJPX = JpxBox->GetChecked();
    m_loadingCopy.jpxImportDescription = JpxDescriptionBox->GetChecked();
    // Taken from the slider, which follows the number field and stays between 1 and 180.
    m_copy.slideshowInterval = IntervalBar->GetPosition();
    m_loadingCopy.readExif = ExifReadBox->GetChecked();
    m_copy.autoSize = AutoSizeBox->GetChecked();
    m_copy.slideshowLoop = LoopBox->GetChecked();
    m_copy.slideshowDisplay = (ShrinkBox->GetChecked() ? 1 : 0) | (StretchBox->GetChecked() ? 2 : 0);
    // The same limits as the arrows beside the field, applied once more before the number is
    // stored.
    m_copy.recentFilesNumber = std::clamp(UpDownRecentFilesNumber->GetPosition(), 0, 30);
    // The settings are replaced as a whole by the copy made at opening, so nothing else may change
    // g_config while the dialog is open, or that change is lost.
    g_config = m_copy;
    if (m_loading)
        *m_loading = m_loadingCopy;
    SetModalResult(mrOk);
}

void TPrefsDialog::CancelClick(GcButton*)
{
    // Nothing has to be undone: the gamma and undo handlers changed only the copies, which go with
    // the dialog.
    SetModalResult(mrCancel);
}
