/*
 * Runs the warp dialog: it builds the settings, view, preview and history controls, and turns
 * mouse drags over the preview into strokes of the engine m_warp. The engine holds the mode, size,
 * strength, zoom and strokes; the control handlers write to it, and the Update methods copy its
 * values back into the controls. InitWarp has to come first, as it ties the engine to a source
 * picture and a preview bitmap. The engine renders into that bitmap and PreviewPaint copies it to
 * the screen. ApplyWarp renders the strokes at full size and writes the result back into the
 * source.
 */
#include "TWarpForm.h"

#include "GEx.h"
#include "GFunctor.h"
#include "GSkin.h"
#include "GTimer.h"
#include "GTmpWaitCursor.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "NcGcButton.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "SkinSrv.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TPaintBox.h"
#include "TPanel.h"
#include "TScreen.h"
#include "TScrollBar.h"
#include "TTrackBar.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace
{
constexpr int kTitle = 49508;
constexpr int kSettings = 49453;
constexpr int kMode = 49763;
constexpr int kDirection = 49956;
constexpr int kAllowHorizontal = 49590;
constexpr int kAllowVertical = 50152;
constexpr int kBrushSize = 49896;
constexpr int kStrength = 50049;
constexpr int kView = 49229;
constexpr int kPreview = 50169;
constexpr int kReset = 50222;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 10.0;
// The program's cursors of the ten modes are 23 to 32.
constexpr int kFirstModeCursor = 22;

struct ModeButtonInfo
{
    const char* image;
    int hint;
    int left;
    int top;
};

// Entry i selects mode i + 1, which ModeButtonClick, UpdateControls and the cursor numbers rely
// on, so the order must follow the engine's mode numbers. The buttons stand in two columns, at 15
// and 60, with rows 40 apart.
constexpr ModeButtonInfo kModes[10] = {{"Draw", 50216, 15, 25},        {"Grow", 50171, 15, 65},
                                       {"Shrink", 49998, 15, 105},     {"RotateRight", 49946, 15, 145},
                                       {"RotateLeft", 49694, 15, 185}, {"Dent", 49368, 60, 25},
                                       {"Bump", 49292, 60, 65},        {"Wave", 50178, 60, 105},
                                       {"Explode", 49472, 60, 145},    {"Remove", 49464, 60, 185}};

GString WithColon(int id)
{
    GString text = LoadRStrGString(id);
    text += ":";
    return text;
}

// Accepts a null skin, so callers need one test only: a null result makes them fall back to a text
// caption.
GButtonPhases* PhasesOf(GSkin* skin, const char* name)
{
    return skin ? skin->GetButtonPhases(name) : nullptr;
}

// The owner component frees the label, so the form keeps plain pointers to its labels, bars and
// boxes. The buttons differ: the form holds those in unique_ptr.
TLabel* MakeLabel(TWinControl* parent, TComponent* owner, int left, int top, const GString& text)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(text.GetData());
    return label;
}

TTrackBar* MakeTrackBar(TWinControl* parent, TComponent* owner, int left, int top, int width, int min,
                        int max)
{
    auto* bar = new TTrackBar(owner);
    bar->SetParent(parent);
    bar->SetBounds(left, top, width, 25);
    bar->SetMin(min);
    bar->SetMax(max);
    bar->SetTickStyle(tsNone);
    return bar;
}
} // namespace

TWarpForm::TWarpForm(TComponent* owner, int, int, const GColor& background)
    : DialogSkinForm(owner), m_background(background)
{
    m_resizable = true;
    SetColor(clBtnFace);
    HandleNeeded();
    SetWidth(kDesignedWidth);
    SetHeight(kDesignedHeight);
    // Read back after the sizes are set, so that GetMinimumSize works with the size the window
    // really got.
    m_designedSize = GPoint(GetWidth(), GetHeight());
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kTitle));
    SkinSrv* skins = SkinSrv::GetInstance();

    auto makeButton = [](TWinControl* parent, int left, int top, int width, int height)
    {
        auto button = std::make_unique<GcButton>(nullptr);
        button->SetParentWindow(parent);
        button->SetBounds(left, top, width, height);
        button->Show();
        return button;
    };

    // Settings.
    Box = new TGroupBox(this);
    Box->SetParent(this);
    Box->SetBounds(5, 70, 110, 374);
    Box->SetCaption(LoadRStrGString(kSettings).GetData());
    GSkin* modeSkin = skins ? skins->GetLiquidColorIconsSkin() : nullptr;
    m_modeGroup = new GcButtonGroup;
    for (int i = 0; i < 10; ++i)
    {
        const ModeButtonInfo& info = kModes[i];
        auto button = makeButton(Box, info.left, info.top, 36, 36);
        button->SetHint(LoadRStrGString(info.hint));
        if (GButtonPhases* phases = PhasesOf(modeSkin, info.image))
            button->SetPhases(phases);
        else
            button->SetCaption(std::string(LoadRStrGString(info.hint).GetData()).substr(0, 2).c_str());
        button->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::ModeButtonClick));
        button->SetGroup(m_modeGroup);
        ModeButtons.push_back(std::move(button));
    }
    Label4 = MakeLabel(Box, this, 8, 20, WithColon(kMode));
    Label4->SetVisible(false);
    Label3 = MakeLabel(Box, this, 8, 232, WithColon(kDirection));
    HorzButton = makeButton(Box, 24, 248, 25, 25);
    HorzButton->SetCaption("\xE2\x86\x94"); // left-right arrow
    HorzButton->SetHint(LoadRStrGString(kAllowHorizontal));
    HorzButton->SetToggle(true);
    HorzButton->SetDown(true);
    HorzButton->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::HorzButtonClick));
    VertButton = makeButton(Box, 54, 248, 25, 25);
    VertButton->SetCaption("\xE2\x86\x95"); // up-down arrow
    VertButton->SetHint(LoadRStrGString(kAllowVertical));
    VertButton->SetToggle(true);
    VertButton->SetDown(true);
    VertButton->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::VertButtonClick));
    Label1 = MakeLabel(Box, this, 8, 284, WithColon(kBrushSize));
    SizeBar = MakeTrackBar(Box, this, 4, 300, 77, 10, 100);
    SizeLabel = MakeLabel(Box, this, 82, 300, "");
    Label2 = MakeLabel(Box, this, 8, 328, WithColon(kStrength));
    AmountBar = MakeTrackBar(Box, this, 4, 344, 77, 10, 100);
    AmountLabel = MakeLabel(Box, this, 82, 346, "");

    // View.
    ViewBox = new TGroupBox(this);
    ViewBox->SetParent(this);
    ViewBox->SetBounds(5, 4, 110, 61);
    ViewBox->SetCaption(LoadRStrGString(kView).GetData());
    GSkin* icons = skins ? skins->GetMainTbIconsSkin() : nullptr;
    ZoomOutButton = makeButton(ViewBox, 8, 15, 20, 20);
    ZoomInButton = makeButton(ViewBox, 81, 15, 20, 20);
    if (GButtonPhases* phases = PhasesOf(icons, "ZoomOut"))
        ZoomOutButton->SetPhases(phases);
    else
        ZoomOutButton->SetCaption("-");
    if (GButtonPhases* phases = PhasesOf(icons, "ZoomIn"))
        ZoomInButton->SetPhases(phases);
    else
        ZoomInButton->SetCaption("+");
    ZoomOutButton->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::OnZoomOut));
    ZoomInButton->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::OnZoomIn));
    ZoomLabel = MakeLabel(ViewBox, this, 43, 18, "100%");
    ZoomBar = MakeTrackBar(ViewBox, this, 1, 34, 106, 0, 100);
    // The middle of the bar stands for 100%, matching the label. The change handler is attached
    // further down, so this does not reach SetZoom.
    ZoomBar->SetPosition(50);

    // Preview.
    PrevBox = new TGroupBox(this);
    PrevBox->SetParent(this);
    PrevBox->SetBounds(120, 4, 569, 553);
    PrevBox->SetCaption(LoadRStrGString(kPreview).GetData());
    // Anchored on all four sides, the preview box grows with the form, and FormResize then fits
    // the paint box, scroll bars and bitmap to it.
    PrevBox->SetAnchors(TAnchors() << akLeft << akTop << akRight << akBottom);
    Preview = new TPaintBox(this);
    Preview->SetParent(PrevBox);
    HorzScrollBar = new TScrollBar(this);
    HorzScrollBar->SetParent(PrevBox);
    HorzScrollBar->SetKind(sbHorizontal);
    VertScrollBar = new TScrollBar(this);
    VertScrollBar->SetParent(PrevBox);
    VertScrollBar->SetKind(sbVertical);

    // History and the dialog's buttons.
    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetBounds(9, 448, 101, 105);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetCaption("");
    UndoButton = makeButton(Panel1, 8, 2, 40, 22);
    RedoButton = makeButton(Panel1, 53, 2, 40, 22);
    if (GButtonPhases* phases = PhasesOf(icons, "Undo"))
        UndoButton->SetPhases(phases);
    else
        UndoButton->SetCaption("<");
    if (GButtonPhases* phases = PhasesOf(icons, "Redo"))
        RedoButton->SetPhases(phases);
    else
        RedoButton->SetCaption(">");
    UndoButton->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::OnUndoClick));
    RedoButton->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::OnRedoClick));
    ResetButton = makeButton(Panel1, 8, 28, 85, 22);
    ResetButton->SetCaption(LoadRStrGString(kReset));
    ResetButton->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::ResetButtonClick));
    OkButton = makeButton(Panel1, 8, 54, 85, 22);
    OkButton->SetCaption(LoadRStrGString(kOk));
    OkButton->SetDefault(true);
    OkButton->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::OkClick));
    CancelButton = makeButton(Panel1, 8, 79, 85, 22);
    CancelButton->SetCaption(LoadRStrGString(kCancel));
    CancelButton->SetCancel(true);
    CancelButton->SetOnClick(new GFunctor1_void<TWarpForm, GcButton*>(this, &TWarpForm::CancelClick));
    UndoButton->SetEnabled(false);
    RedoButton->SetEnabled(false);
    ResetButton->SetEnabled(false);

    // The timer feeds OnTimer while a stroke is being drawn; PreviewMouseDown starts it and
    // PreviewMouseUp stops it.
    m_timer = std::make_unique<GTimer>(new GFunctor1_void<TWarpForm, GTimer*>(this, &TWarpForm::OnTimer),
                                       kStrokeInterval);

    // The handlers are attached only now that every control exists, because they reach across
    // controls: a zoom change, for example, touches the label, the bar and both scroll bars.
    Preview->OnPaint = [this](TObject*) { PreviewPaint(); };
    Preview->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y)
    { PreviewMouseDown(button, x, y); };
    Preview->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { PreviewMouseMove(x, y); };
    Preview->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y)
    { PreviewMouseUp(button, x, y); };
    OnMouseWheel = [this](TObject*, TShiftState, int delta, TPoint point, bool& handled)
    {
        handled = true;
        OnMouseWheelAt(delta, GPoint(point.x, point.y));
    };
    SizeBar->OnChange = [this](TObject*) { SizeBarChange(); };
    AmountBar->OnChange = [this](TObject*) { AmountBarChange(); };
    ZoomBar->OnChange = [this](TObject*) { ZoomBarChange(); };
    HorzScrollBar->OnScroll = [this](TObject*, TScrollCode code, int& position)
    { OnHorzScroll(code, position); };
    VertScrollBar->OnScroll = [this](TObject*, TScrollCode code, int& position)
    { OnVertScroll(code, position); };
    OnResize = [this](TObject*) { FormResize(); };

    // The cursors of the modes, from the program's registered ones.
    for (int mode = Warp::ModeDraw; mode <= Warp::ModeRemove; ++mode)
    {
        const int id = kFirstModeCursor + mode;
        // An index without a registered cursor yields the default one, so this comparison finds
        // the modes whose cursor still has to be loaded. If loading fails, the mode keeps the
        // default cursor.
        if (Screen && Screen->GetCursors(static_cast<TCursor>(id)) == Screen->GetCursors(crDefault))
            if (HCURSOR cursor = SkinForm::LoadMouseCursor(id))
                Screen->SetCursors(static_cast<TCursor>(id), cursor);
    }
    // The layout comes first. No picture is set yet, so FormResize stops before making a bitmap;
    // the two updates then show the engine's starting values.
    FormResize();
    UpdateControls();
    UpdateViewControls();
}

TWarpForm::~TWarpForm()
{
    // Detached first, so that a resize during teardown cannot run FormResize. The timer stops
    // before the engine and the bitmap go, since a tick would draw with both.
    OnResize = nullptr;
    if (m_timer)
        m_timer->Stop();
    ReleaseWarp();
    ModeButtons.clear();
    m_timer.reset();
}

// ---- Engine and preview bitmap

void TWarpForm::ReleaseWarp()
{
    m_warp.Release();
    // The engine must drop its pointer to the preview bits before they are freed on the next line.
    m_warp.SetView(GPoint(), nullptr);
    m_previewBits.reset();
    m_previewBitsSize = GPoint();
}

GPoint TWarpForm::GetPreviewSize() const
{
    // At least 1 by 1, so that the bitmap is never empty, even when the form is squeezed to
    // nothing.
    return GPoint(std::max(1, Preview->GetWidth()), std::max(1, Preview->GetHeight()));
}

// Replaces the preview bitmap with a cleared one of the paint box's present size and hands it to
// the engine. The old contents are lost, so the caller has to redraw. Without memory both the form
// and the engine are left with no bitmap, and PreviewPaint fills the area with the background
// colour.
bool TWarpForm::CreatePreviewBitmap()
{
    const GPoint size = GetPreviewSize();
    m_previewBits.reset(new (std::nothrow) uint32_t[static_cast<size_t>(size.x) * size.y]);
    if (!m_previewBits)
    {
        m_previewBitsSize = GPoint();
        m_warp.SetView(GPoint(), nullptr);
        return false;
    }
    std::fill_n(m_previewBits.get(), static_cast<size_t>(size.x) * size.y, 0u);
    m_previewBitsSize = size;
    m_warp.SetView(size, m_previewBits.get());
    return true;
}

// Starts work on a new picture, dropping the previous one's engine state and bitmap first. The
// form keeps the source pointer without owning it, so the picture must outlive its use here, up to
// ApplyWarp. Without a listener the form's own m_progress is used. On failure it returns false and
// the engine is not left ready.
bool TWarpForm::InitWarp(PixMapARGB32* source, WarpStrokeVector* strokes, GProgressListener* listener)
{
    m_source = source;
    ReleaseWarp();
    const bool ready =
        source && m_warp.Init(source->GetSize(), reinterpret_cast<uint32_t*>(source->GetBits()), strokes,
                              m_background, listener ? listener : &m_progress);
    if (!ready)
    {
        HorzScrollBar->SetEnabled(false);
        VertScrollBar->SetEnabled(false);
        RedrawPreview();
        UpdateControls();
        UpdateHistoryButtons();
        return false;
    }
    if (!CreatePreviewBitmap())
    {
        // An engine without a bitmap to draw into is of no use, so it is released again; IsReady
        // then keeps mouse strokes and ApplyWarp from starting.
        m_warp.Release();
        return false;
    }
    UpdateControls();
    UpdateHistoryButtons();
    UpdateViewControls();
    UpdateCursor();
    // The picture shows at once, also before the caller fits it.
    RedrawPreview();
    return true;
}

void TWarpForm::FitView()
{
    m_warp.FitToView();
    UpdateViewControls();
    RedrawPreview();
}

// Returns false when there is nothing to apply as well as when memory runs out, so false is not
// always an error. Strokes must exist: an untouched picture is not rendered again.
bool TWarpForm::ApplyWarp()
{
    if (!m_warp.IsReady() || !m_source || m_warp.GetStrokes().empty())
        return false;
    try
    {
        // The engine was given the source's own bits in Init, so the full-size render goes into a
        // separate pixmap, and the source is overwritten only once that is complete.
        PixMapARGB32 result(m_source->GetSize());
        m_warp.Render(false, reinterpret_cast<uint32_t*>(result.GetBits()), nullptr, nullptr, false);
        m_source->Copy(result);
    }
    catch (const GExNoMemory&)
    {
        return false;
    }
    return true;
}

// Turns the dialog into a panel inside another window. With OK and Cancel hidden, the host has to
// call ApplyWarp itself. Setting m_docked also lifts the minimum size in GetMinimumSize.
void TWarpForm::HideDialogButtons()
{
    m_showMinimizeButton = false;
    m_showMaximizeButton = false;
    m_showCloseButton = false;
    // The frame made its buttons when the skin came; those made already go now.
    DeleteButton(GetButtons().GetMinimizeButton());
    DeleteButton(GetButtons().GetMaximizeButton());
    DeleteButton(GetButtons().GetCloseButton());
    m_docked = true;
    OkButton->Hide();
    CancelButton->Hide();
    InvalidateWindow();
}

GcSizeConstraints TWarpForm::GetMinimumSize()
{
    // Docked, the form takes the size of the place it is given.
    if (m_docked)
        return SkinForm::GetMinimumSize();
    // The largest size is the screen's, but never below the designed size, so the limits stay in
    // order on a screen smaller than the dialog.
    return GcSizeConstraints(m_designedSize.x, m_designedSize.y,
                             std::max(m_designedSize.x, GetSystemMetrics(SM_CXSCREEN)),
                             std::max(m_designedSize.y, GetSystemMetrics(SM_CYSCREEN)));
}

void TWarpForm::OkClick(GcButton*)
{
    // Only ends the dialog with result 1. The warp reaches the picture through ApplyWarp, not
    // through this click.
    SetModalResult(1);
}

void TWarpForm::CancelClick(GcButton*)
{
    SetModalResult(2);
}

// ---- Mouse

void TWarpForm::UpdateCursor()
{
    const int mode = m_warp.GetMode();
    if (!m_warp.IsReady() || mode < Warp::ModeDraw || mode > Warp::ModeRemove)
        Preview->SetCursor(crDefault);
    else
        Preview->SetCursor(static_cast<TCursor>(kFirstModeCursor + mode));
}

void TWarpForm::PreviewMouseDown(TMouseButton button, int x, int y)
{
    UpdateCursor();
    if (CanFocus())
        SetFocus();
    // A second button pressed during a stroke is ignored, so one stroke has one mode and ends with
    // the button that began it.
    if (m_mouseState != 0 || !m_warp.IsReady())
        return;
    if (button == mbLeft)
        m_mouseState = 1;
    else if (button == mbRight)
        m_mouseState = 2;
    else
        return;
    // The right button draws with the Remove mode for this stroke only; the mode button chosen in
    // the settings stays down.
    m_warp.BeginStroke(m_mouseState == 2 ? uint8_t(Warp::ModeRemove) : m_warp.GetMode(), GPoint(x, y));
    m_timer->Start();
}

void TWarpForm::PreviewMouseMove(int x, int y)
{
    UpdateCursor();
    if (m_mouseState == 0)
        return;
    // AddPoint returns the area the new point changed, and only that part is rendered again, which
    // keeps dragging quick on a large preview.
    RedrawPreviewRect(m_warp.AddPoint(GPoint(x, y)));
}

void TWarpForm::PreviewMouseUp(TMouseButton button, int, int)
{
    UpdateCursor();
    if (!((m_mouseState == 1 && button == mbLeft) || (m_mouseState == 2 && button == mbRight)))
        return;
    // Cleared before the timer stops, so that a tick still to come is dropped by the test in
    // OnTimer.
    m_mouseState = 0;
    m_timer->Stop();
    m_warp.EndStroke();
    UpdateHistoryButtons();
}

// Repeats the move at the pointer's current place, so a stroke goes on working while the mouse is
// held still and sends no move events.
void TWarpForm::OnTimer(GTimer*)
{
    if (m_mouseState == 0)
        return;
    POINT p{};
    GetCursorPos(&p);
    const TPoint local = Preview->ScreenToClient(TPoint(p.x, p.y));
    PreviewMouseMove(local.x, local.y);
}

// ---- Settings

void TWarpForm::SizeBarChange()
{
    m_warp.SetSize(SizeBar->GetPosition());
    SizeLabel->SetCaption(AnsiString(std::to_string(SizeBar->GetPosition()).c_str()));
}

void TWarpForm::AmountBarChange()
{
    m_warp.SetStrength(AmountBar->GetPosition());
    AmountLabel->SetCaption(AnsiString(std::to_string(AmountBar->GetPosition()).c_str()));
}

void TWarpForm::ModeButtonClick(GcButton* button)
{
    // The position in the list gives the mode: the third button, index 2, sets mode 3.
    for (size_t i = 0; i < ModeButtons.size(); ++i)
        if (ModeButtons[i].get() == button)
            m_warp.SetMode(static_cast<uint8_t>(i + 1));
    UpdateCursor();
}

void TWarpForm::HorzButtonClick(GcButton*)
{
    m_warp.SetHorizontal(HorzButton->IsDown());
    // At least one direction stays allowed. If the vertical button is already up and the
    // horizontal one is released, the vertical one goes down again and the engine is told so.
    // VertButtonClick mirrors this.
    if (!HorzButton->IsDown() && !VertButton->IsDown())
    {
        VertButton->SetDown(true);
        m_warp.SetVertical(true);
    }
}

void TWarpForm::VertButtonClick(GcButton*)
{
    m_warp.SetVertical(VertButton->IsDown());
    if (!HorzButton->IsDown() && !VertButton->IsDown())
    {
        HorzButton->SetDown(true);
        m_warp.SetHorizontal(true);
    }
}

// Copies the engine's settings into the controls. The two change handlers are also called
// directly, because setting a bar to the position it already has need not raise a change, and its
// number label would then stay empty.
void TWarpForm::UpdateControls()
{
    SizeBar->SetPosition(m_warp.GetSize());
    SizeBarChange();
    AmountBar->SetPosition(m_warp.GetStrength());
    AmountBarChange();
    const int mode = m_warp.GetMode();
    if (mode >= 1 && mode <= static_cast<int>(ModeButtons.size()))
        ModeButtons[mode - 1]->SetDown(true);
    HorzButton->SetDown(m_warp.GetHorizontal());
    VertButton->SetDown(m_warp.GetVertical());
}

// ---- View

void TWarpForm::SetZoom(double zoom)
{
    m_warp.SetZoom(std::clamp(zoom, kMinZoom, kMaxZoom));
    UpdateViewControls();
    RedrawPreview();
}

void TWarpForm::ZoomAt(double zoom, const GPoint& previewPoint)
{
    m_warp.ZoomAt(std::clamp(zoom, kMinZoom, kMaxZoom), previewPoint);
    UpdateViewControls();
    RedrawPreview();
}

void TWarpForm::OnZoomIn(GcButton*)
{
    // Two thirds of the factor is 1.5 times the magnification: 1.0 becomes 0.667, shown as 150%.
    // OnZoomOut is the exact inverse.
    SetZoom(m_warp.GetZoom() * 2.0 / 3.0);
}

void TWarpForm::OnZoomOut(GcButton*)
{
    SetZoom(m_warp.GetZoom() * 1.5);
}

void TWarpForm::OnMouseWheelAt(int delta, const GPoint& screenPoint)
{
    const TPoint p = Preview->ScreenToClient(TPoint(screenPoint.x, screenPoint.y));
    const double zoom = m_warp.GetZoom();
    // Turning the wheel forward enlarges by the same 1.5 step as the buttons, but passes the
    // pointer's place in the preview along.
    ZoomAt(delta > 0 ? zoom / 1.5 : zoom * 1.5, GPoint(p.x, p.y));
}

void TWarpForm::ZoomBarChange()
{
    if (m_zoomBarUpdating)
        return;
    // The bar is logarithmic: position 0 gives factor 10 (10%), 50 gives 1 (100%), 75 gives about
    // 0.316 (316%) and 100 gives 0.1 (1000%).
    SetZoom(1.0 / std::pow(10.0, ZoomBar->GetPosition() * 0.02 - 1.0));
}

void TWarpForm::UpdateViewControls()
{
    const double zoom = m_warp.GetZoom();
    ZoomLabel->SetCaption(AnsiString((std::to_string(static_cast<int>(100.0 / zoom)) + "%").c_str()));
    // The flag keeps ZoomBarChange from feeding the rounded bar position back as a zoom. Factor
    // 0.667 lands on position 58, which would read back as 0.692 and shift the zoom just set.
    m_zoomBarUpdating = true;
    ZoomBar->SetPosition(static_cast<int>((std::log10(1.0 / zoom) + 1.0) * 50.0));
    m_zoomBarUpdating = false;
    // Three numbers per axis, horizontal first: the range, the visible page and the position. A
    // bar is enabled only if the page is smaller than the range, that is, if part of the picture
    // lies outside the view.
    int info[6];
    m_warp.GetScrollInfo(info);
    auto setBar = [](TScrollBar* bar, const int* axis)
    {
        const int range = axis[0], page = axis[1], position = axis[2];
        if (page < range)
        {
            bar->SetParams(position, 0, range);
            bar->SetPageSize(page);
            bar->SetPosition(position);
            bar->SetLargeChange(page);
            bar->SetSmallChange(std::max(1, page / 10));
            bar->SetEnabled(true);
        }
        else
            bar->SetEnabled(false);
    };
    setBar(HorzScrollBar, info);
    setBar(VertScrollBar, info + 3);
}

// The position is a reference, so the clamped value goes back to the bar as well as to the engine.
// With a range of 1000 and a page of 400 it stops at 600. The end-of-scroll code brings no new
// movement and is skipped.
void TWarpForm::OnHorzScroll(TScrollCode code, int& position)
{
    if (code == scEndScroll)
        return;
    // The last position shows the picture's right edge at the view's right edge.
    position = std::clamp(position, 0, std::max(0, HorzScrollBar->GetMax() - HorzScrollBar->GetPageSize()));
    m_warp.SetScrollX(position);
    RedrawPreview();
}

void TWarpForm::OnVertScroll(TScrollCode code, int& position)
{
    if (code == scEndScroll)
        return;
    position = std::clamp(position, 0, std::max(0, VertScrollBar->GetMax() - VertScrollBar->GetPageSize()));
    m_warp.SetScrollY(position);
    RedrawPreview();
}

void TWarpForm::FormResize()
{
    if (!PrevBox || !Preview)
        return;
    // The margins leave room for the 2 pixel left and 15 pixel top offsets and the 16 pixel scroll
    // bars. A box of 569 by 553 gives a preview of 542 by 511.
    const int width = std::max(1, PrevBox->GetWidth() - 27);
    const int height = std::max(1, PrevBox->GetHeight() - 42);
    const bool changed = Preview->GetWidth() != width || Preview->GetHeight() != height;
    Preview->SetBounds(2, 15, width, height);
    HorzScrollBar->SetBounds(2, 15 + height, width, 16);
    VertScrollBar->SetBounds(2 + width, 15, 16, height);
    if (!changed || !m_warp.IsReady())
        return;
    if (!CreatePreviewBitmap())
        return;
    // The factor stays the same; the call is there to recompute the scroll bars for the new view
    // size and to draw into the fresh, still empty bitmap.
    SetZoom(m_warp.GetZoom());
}

// ---- Drawing

GRect TWarpForm::PreviewToBox(const GRect& rect) const
{
    GRect moved = rect;
    moved += GPoint(Preview->GetLeft(), Preview->GetTop());
    return moved;
}

// The paint box has no window of its own, so its parent's window is invalidated, in the parent's
// coordinates: with the preview at (2, 15), point (10, 10) becomes (12, 25). The background is not
// erased, which avoids flicker, and UpdateWindow paints at once, so a stroke follows the mouse.
void TWarpForm::InvalidatePreviewRect(const GRect& viewRect)
{
    const GRect box = PreviewToBox(viewRect);
    RECT r{box.left, box.top, box.right, box.bottom};
    HWND handle = PrevBox->GetHandle();
    ::InvalidateRect(handle, &r, FALSE);
    ::UpdateWindow(handle);
}

void TWarpForm::RedrawPreview()
{
    if (!m_warp.IsReady() || !m_previewBits)
    {
        // With no picture, PreviewPaint still has to run to fill the area with the background
        // colour.
        Preview->Invalidate();
        return;
    }
    GRect drawn;
    m_warp.Render(true, nullptr, nullptr, &drawn, true);
    InvalidatePreviewRect(drawn);
}

void TWarpForm::RedrawPreviewRect(const GRect& mapRect)
{
    if (!m_warp.IsReady() || !m_previewBits)
        return;
    GRect drawn;
    m_warp.Render(true, nullptr, &mapRect, &drawn, false);
    // One pixel more on each side, so that the edges of the changed area are repainted too.
    drawn.Inflate(1);
    InvalidatePreviewRect(drawn);
}

void TWarpForm::PreviewPaint()
{
    TCanvas* canvas = Preview->GetCanvas();
    if (!m_previewBits)
    {
        canvas->GetBrush()->SetColor(static_cast<TColor>(m_background.GetBGR()));
        canvas->FillRect(TRect(0, 0, Preview->GetWidth(), Preview->GetHeight()));
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // The bitmap's own size is used, not the paint box's, because a paint may come after the box
    // was resized but before its new bitmap exists. Rows of 32-bit pixels need no padding, so the
    // buffer can be passed as it is.
    info.bmiHeader.biWidth = m_previewBitsSize.x;
    info.bmiHeader.biHeight = -m_previewBitsSize.y; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(canvas->GetHandle(), 0, 0, static_cast<DWORD>(m_previewBitsSize.x),
                      static_cast<DWORD>(m_previewBitsSize.y), 0, 0, 0,
                      static_cast<UINT>(m_previewBitsSize.y), m_previewBits.get(), &info, DIB_RGB_COLORS);
}

// ---- History

void TWarpForm::UndoRedo(bool undo)
{
    GTmpWaitCursor wait;
    m_warp.UndoRedo(undo);
    RedrawPreview();
    UpdateHistoryButtons();
}

void TWarpForm::OnUndoClick(GcButton*)
{
    bool canUndo = false;
    GetHistoryState(&canUndo, nullptr, nullptr);
    if (canUndo)
        UndoRedo(true);
}

void TWarpForm::OnRedoClick(GcButton*)
{
    bool canRedo = false;
    GetHistoryState(nullptr, &canRedo, nullptr);
    if (canRedo)
        UndoRedo(false);
}

void TWarpForm::ResetButtonClick(GcButton*)
{
    GTmpWaitCursor wait;
    m_warp.Reset();
    RedrawPreview();
    UpdateHistoryButtons();
}

// Has to run after whatever changes the stroke history: a finished stroke, undo, redo, reset or a
// new picture.
void TWarpForm::UpdateHistoryButtons()
{
    bool canUndo = false, canRedo = false, canReset = false;
    GetHistoryState(&canUndo, &canRedo, &canReset);
    UndoButton->SetEnabled(canUndo);
    RedoButton->SetEnabled(canRedo);
    ResetButton->SetEnabled(canReset);
}
