// The view commands: zoom steps, the zoom bar's display, fitting windows and pictures to each other,
// zooming to an area, full-screen view, tiling the picture windows and the automatic fixes.
#include "TMainForm.h"

#include "Core.h"
#include "FormatZoomPercent.h"
#include "GObsBool.h"
#include "GcComboBox.h"
#include "GcPictureFramePanel.h"
#include "GcTrackBar.h"
#include "Layer.h"
#include "MainFormSettings.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "Selection.h"
#include "SessionSrv.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "TemplateEditorPicture.h"
#include "windows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{

// The zoom list box's fixed entries, in percent; one more entry shows any other zoom.
constexpr int kZoomPercents[] = {10,  25,  33,  50,  66,  75,  100,  150,  200,  300,
                                 400, 500, 600, 700, 800, 900, 1000, 1200, 1600, 2000};
// Also the index of the extra entry: the 20 fixed ones take 0 to 19, so the other zoom sits at 20.
constexpr int kFixedZoomEntries = static_cast<int>(std::size(kZoomPercents));

// A zoom to an area leaves a margin around it.
constexpr double kZoomToRectFill = 0.8;

constexpr uint16_t kKeyEscape = 27;
constexpr uint16_t kKeyF9 = 120;
constexpr uint16_t kKeyPadPlus = 107;
constexpr uint16_t kKeyPadMinus = 109;

// Without a Core the answer is false, and the zoom commands leave the window size alone.
bool AdaptWindowSize()
{
    Core* core = Core::GetCore();
    return core && core->GetAdaptWindowSize().Get();
}

bool FullScreenOn()
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    return sessions && sessions->HasSession(BV::Session::TypeFullScreen);
}

} // namespace

// ---- zoom steps

double TMainForm::ZoomInStep(double zoom)
{
    // The comparisons are strict, so a zoom that already lies on a step moves to the next one:
    // 0.25 gives 0.5, and so does 0.3.
    if (zoom < 0.1)
        return 0.1;
    if (zoom < 0.25)
        return 0.25;
    if (zoom < 0.5)
        return 0.5;
    if (zoom < 1)
        return 1;
    // From 100% on the steps are whole numbers: 1 gives 2, and 2.5 gives 3. No upper limit is set
    // here.
    return std::floor(zoom + 1);
}

double TMainForm::ZoomOutStep(double zoom)
{
    // The smallest step is the floor: 0.1 or less comes back unchanged. The tests below include
    // their bounds, so a zoom lying on a step goes down: 0.5 gives 0.25, while 0.6 gives 0.5.
    if (zoom <= 0.1)
        return zoom;
    if (zoom <= 0.25)
        return 0.1;
    if (zoom <= 0.5)
        return 0.25;
    if (zoom <= 1)
        return 0.5;
    if (zoom <= 2)
        return 1;
    // Above 200% the steps are whole numbers again: 3 gives 2, and 4.5 gives 3.
    return std::floor(zoom - 1);
}

void TMainForm::ZoomInItemClick(TObject*)
{
    if (TPicFrame* frame = GetActiveFrame())
        frame->SetZoom(ZoomInStep(frame->GetZoom()), AdaptWindowSize());
}

void TMainForm::ZoomOutItemClick(TObject*)
{
    if (TPicFrame* frame = GetActiveFrame())
        frame->SetZoom(ZoomOutStep(frame->GetZoom()), AdaptWindowSize());
}

void TMainForm::Zoom100ButtonClick(TObject*)
{
    if (TPicFrame* frame = GetActiveFrame())
        frame->SetZoom(1.0, AdaptWindowSize());
}

void TMainForm::ViewAllItemClick(TObject*)
{
    TPicFrame* frame = GetActiveFrame();
    if (!frame || !frame->GetPicture())
        return;
    // Forced, so a picture smaller than the panel is enlarged too instead of staying at 100%.
    FitPictureToWindow(frame, true);
    frame->PictureChanged();
}

void TMainForm::AdaptWindowSizeMIClick(TObject*)
{
    if (Core* core = Core::GetCore())
        core->GetAdaptWindowSize().Toggle();
}

void TMainForm::HQRenderingMIClick(TObject*)
{
    TMenuItem* item = FindMenuItem("HQRenderingMI");
    // The check mark of the menu item, when there is one, is the state that gets toggled; the
    // renderer's own flag is asked only without it. The result goes to both, which keeps them in
    // step.
    const bool on = item ? !item->GetChecked() : !TPicFrame::IsHighQuality();
    if (item)
        item->SetChecked(on);
    TPicFrame::SetHighQualityRendering(on);
    if (TPicFrame* frame = GetActiveFrame())
        frame->PictureChanged();
}

// ---- the zoom bar

void TMainForm::OnZoomChanged(TPicFrame* frame)
{
    // Shows the window's zoom in the list box and on the track bar. Both are set without
    // notification, so this display cannot start another zoom.
    if (!frame)
        return;
    const double zoom = frame->GetZoom();
    if (ZoomComboBox)
    {
        // The extra entry of an earlier call goes first, so the list never holds more than one
        // beyond the fixed ones.
        if (ZoomComboBox->GetItemCount() > kFixedZoomEntries)
            ZoomComboBox->DeleteItem(kFixedZoomEntries);
        const double percent = zoom * 100;
        const int* entry = std::end(kZoomPercents);
        // Converting a NaN, an infinity or a huge value to int is undefined, so such a zoom skips
        // the search and gets the extra entry. The conversion cuts off decimals: a zoom of 1.25
        // searches for 125, is not found and gets the extra entry as well.
        if (std::isfinite(percent) && std::fabs(percent) < 1e6)
            entry = std::find(std::begin(kZoomPercents), std::end(kZoomPercents), static_cast<int>(percent));
        // Without notification: the box's own handler would zoom again to the entry's rounded
        // percentage (0.333 shows 33% but must stay 0.333).
        if (entry != std::end(kZoomPercents))
            ZoomComboBox->SetItemIndex(static_cast<int>(entry - std::begin(kZoomPercents)), false);
        else
        {
            ZoomComboBox->AddItem(FormatZoomPercent(zoom));
            ZoomComboBox->SetItemIndex(kFixedZoomEntries, false);
        }
    }
    // The logarithm below needs a zoom above zero.
    if (ZoomTrackBar && zoom > 0)
    {
        const int minimum = ZoomTrackBar->GetMin();
        const int maximum = ZoomTrackBar->GetMax();
        // The bar is logarithmic, so each tenfold zoom takes half its range. On a bar from 0 to
        // 200, a zoom of 0.1 gives 0, 1 gives 100 and 10 gives 200. Adding 0.5 before the floor
        // rounds to the nearest position.
        const double position = std::floor((std::log10(zoom) + 1) * ((maximum - minimum) * 0.5) + 0.5);
        // Clamped before the conversion, which a value beyond int's range would not survive.
        ZoomTrackBar->SetPos(static_cast<int>(std::clamp(position, double(minimum), double(maximum))), false);
    }
}

// ---- fitting windows and pictures

void TMainForm::FitNewPictureWindow(TPicFrame* frame)
{
    if (g_config.autoSize)
        FitPictureToWindow(frame, false);
    else
        FitWindowToPicture(frame);
}

// Scales the picture to the panel by the tighter of the two directions. Unless forced, a picture
// that fits at 100% with its window borders keeps that zoom, and the window is fitted to it
// instead.
void TMainForm::FitPictureToWindow(TPicFrame* frame, bool forced)
{
    if (!frame || !frame->GetPicture() || !FramePanel)
        return;
    const GPoint area = FramePanel->GetSize();
    // A restored window moves to the corner first, so that the whole panel is available to it.
    if (frame->IsRestored())
        frame->SetPosition(GPoint(0, 0));
    const GPoint size = frame->GetPicture()->GetSize();
    // An empty picture would divide by zero below.
    if (size.x <= 0 || size.y <= 0)
        return;
    const int frameWidth = frame->GetFrameWidth(false);
    const int frameHeight = frame->GetFrameHeight(false);
    if (!forced && size.x + frameWidth < area.x && size.y + frameHeight < area.y)
    {
        frame->SetZoom(1.0, true);
        FitWindowToPicture(frame);
        return;
    }
    // With a panel of 1000 x 800, borders of 10 and 30 and a picture of 2000 x 1000, the ratios
    // are 990 / 2000 = 0.495 and 770 / 1000 = 0.77; the smaller, 0.495, shows the whole picture.
    frame->SetZoom(std::min(double(area.x - frameWidth) / size.x, double(area.y - frameHeight) / size.y),
                   true);
}

void TMainForm::FitWindowToPicture(TPicFrame* frame)
{
    // A maximized window keeps its size, as its extent does not follow the picture.
    if (!frame || !frame->GetPicture() || frame->IsMaximized())
        return;
    const GPoint zoomed = frame->GetZoomedSize();
    GPoint size(zoomed.x + frame->GetFrameWidth(false), zoomed.y + frame->GetFrameHeight(false));
    if (FramePanel)
    {
        const GPoint area = FramePanel->GetSize();
        // The window is cut at the panel's right and bottom edges from where it stands: at left
        // 200 in a panel 1000 wide it gets at most 800.
        size.x = std::min(size.x, area.x - frame->GetLeft());
        size.y = std::min(size.y, area.y - frame->GetTop());
    }
    frame->SetSizeAndScrollState(size, zoomed, frame->GetScrollPositions());
}

// ---- zoom to an area

void TMainForm::ZoomToRect(TPicFrame* frame, const GRect& rect)
{
    const int width = rect.GetWidth();
    const int height = rect.GetHeight();
    // An empty rectangle is ignored; its sides are divisors below.
    if (!frame || width <= 0 || height <= 0)
        return;
    // The smaller ratio keeps the whole area in view. For a client area of 800 x 600 and a
    // rectangle of 400 x 200 the ratios are 2 and 3, so the zoom is 2, and 1.6 after the margin
    // factor.
    const double zoom =
        std::min(double(frame->GetSkinClientWidth()) / width, double(frame->GetSkinClientHeight()) / height);
    const GPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    frame->SetZoom(zoom * kZoomToRectFill, centre, AdaptWindowSize());
}

void TMainForm::ZoomToSelection()
{
    TPicFrame* frame = GetActiveFrame();
    const BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture || !picture->HasSelection())
        return;
    if (const Selection* selection = picture->GetSelection())
        ZoomToRect(frame, selection->GetBoundingRect());
}

void TMainForm::ZoomToObject()
{
    TPicFrame* frame = GetActiveFrame();
    const BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    // The zoom goes to the rectangle of the whole current layer, whether or not there is a
    // selection.
    if (const BV::Layer* layer = picture->GetCurrentLayer())
        ZoomToRect(frame, layer->GetRect());
}

void TMainForm::ZoomToSelectionClick(TObject*)
{
    ZoomToSelection();
}

void TMainForm::ZoomToObjectClick(TObject*)
{
    ZoomToObject();
}

// ---- full-screen view and keys

void TMainForm::FullScreenItemClick(TObject*)
{
    // The state is asked from the session service at each click and not kept here, so the command
    // follows a full-screen view that was left by key.
    if (FullScreenOn())
        LeaveFullScreen();
    else
        EnterFullScreen();
}

bool TMainForm::FormShortCut(uint16_t shortCut)
{
    // False leaves the key to others; true says it was used up. Without an active picture window
    // no key is taken.
    if (!GetActiveFrame())
        return false;
    // Escape and F9 are taken only in full-screen view and keep their other uses outside it.
    if (FullScreenOn() && (shortCut == kKeyEscape || shortCut == kKeyF9))
    {
        LeaveFullScreen();
        return true;
    }
    if (shortCut == kKeyPadPlus)
    {
        ZoomInItemClick(this);
        return true;
    }
    if (shortCut == kKeyPadMinus)
    {
        ZoomOutItemClick(this);
        return true;
    }
    return false;
}

// One open template editor among the windows is enough to lower the minimum from 800 x 600 to 640
// x 480. The maximum is the desktop across all monitors. A window without a picture counts as no
// editor, since the cast of a null pointer gives null.
GcSizeConstraints TMainForm::GetMinimumSize()
{
    bool editingTemplate = false;
    if (FramePanel)
        for (SkinForm* form : FramePanel->GetFrames())
            if (const auto* frame = dynamic_cast<TPicFrame*>(form))
                editingTemplate =
                    editingTemplate || dynamic_cast<TemplateEditorPicture*>(frame->GetPicture());
    return GcSizeConstraints(editingTemplate ? 640 : 800, editingTemplate ? 480 : 600,
                             GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

// ---- tiling

void TMainForm::CascadeFramesMIClick(TObject*)
{
    if (FramePanel)
        FramePanel->Cascade();
}

void TMainForm::TileFramesMatrixMIClick(TObject*)
{
    if (FramePanel)
        FramePanel->TileMatrix();
}

void TMainForm::TileFramesHorzMIClick(TObject*)
{
    if (FramePanel)
        FramePanel->TileSideBySide();
}

void TMainForm::TileFramesVertMIClick(TObject*)
{
    if (FramePanel)
        FramePanel->TileOneBelowOther();
}

// ---- automatic fixes

void TMainForm::AutoContrastMIClick(TObject*)
{
    if (GetActiveFrame())
        if (BV::Picture* picture = GetActiveFrame()->GetPicture())
            PictureCommands::AutoContrast(*picture);
}

void TMainForm::OnAutoColorMIClick(TObject*)
{
    if (GetActiveFrame())
        if (BV::Picture* picture = GetActiveFrame()->GetPicture())
            PictureCommands::AutoColor(*picture);
}
