// The view commands: zoom steps, the zoom bar's display, fitting windows and pictures to each other,
// zooming to an area, full-screen view, tiling the picture windows and the automatic fixes.
#include "ViewCommands.h"

#include "Core.h"
#include "FormatZoomPercent.h"
#include "GObsBool.h"
#include "GcComboBox.h"
#include "GcPictureFramePanel.h"
#include "GcTrackBar.h"
#include "Layer.h"
#include "MainFormSettings.h"
#include "PanelCommands.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "Selection.h"
#include "SessionSrv.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "TemplateEditorPicture.h"
#include "ToolBarCommands.h"
#include "windows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{

// The zoom list box's fixed entries, in percent; one more entry shows any other zoom.
constexpr int kZoomPercents[] = {10,  25,  33,  50,  66,  75,  100,  150,  200,  300,
                                 400, 500, 600, 700, 800, 900, 1000, 1200, 1600, 2000};
// Also the index of the extra entry: the fixed ones take 0 to 19, so the entry for any other zoom
// is added at 20.
constexpr int kFixedZoomEntries = static_cast<int>(std::size(kZoomPercents));

// A zoom to an area leaves a margin around it.
constexpr double kZoomToRectFill = 0.8;

constexpr uint16_t kKeyEscape = 27;
constexpr uint16_t kKeyF9 = 120;
constexpr uint16_t kKeyPadPlus = 107;
constexpr uint16_t kKeyPadMinus = 109;

// Read anew at each zoom command, so a toggle from the menu counts from the next zoom on; without
// a Core the windows keep their size.
bool AdaptWindowSize()
{
    Core* core = Core::GetCore();
    return core && core->GetAdaptWindowSize().Get();
}

// Full screen is not a flag kept here: it is on as long as the session service has a session of
// that type.
bool FullScreenOn()
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    return sessions && sessions->HasSession(BV::Session::TypeFullScreen);
}

} // namespace

ViewCommands::ViewCommands(TMainForm& form) : m_form(form) {}

// ---- zoom steps

double ViewCommands::ZoomInStep(double zoom)
{
    // The comparisons are strict, so a zoom that stands exactly on a step moves to the next one:
    // 0.25 gives 0.5, while 0.2 gives 0.25.
    if (zoom < 0.1)
        return 0.1;
    if (zoom < 0.25)
        return 0.25;
    if (zoom < 0.5)
        return 0.5;
    if (zoom < 1)
        return 1;
    // From 100% on the steps are whole factors: 1 gives 2, and 2.5 gives 3. No upper limit is
    // applied here.
    return std::floor(zoom + 1);
}

double ViewCommands::ZoomOutStep(double zoom)
{
    // At or below the smallest step the zoom is handed back as it is, since returning 0.1 would
    // enlarge a picture shown at 0.05.
    if (zoom <= 0.1)
        return zoom;
    // Here the limits are inclusive, the counterpart of the strict ones in ZoomInStep: exactly 0.5
    // must go down to 0.25 and not stay where it is.
    if (zoom <= 0.25)
        return 0.1;
    if (zoom <= 0.5)
        return 0.25;
    if (zoom <= 1)
        return 0.5;
    if (zoom <= 2)
        return 1;
    return std::floor(zoom - 1);
}

void ViewCommands::ZoomInItemClick(TObject*)
{
    if (TPicFrame* frame = m_form.GetActiveFrame())
        frame->SetZoom(ZoomInStep(frame->GetZoom()), AdaptWindowSize());
}

void ViewCommands::ZoomOutItemClick(TObject*)
{
    if (TPicFrame* frame = m_form.GetActiveFrame())
        frame->SetZoom(ZoomOutStep(frame->GetZoom()), AdaptWindowSize());
}

void ViewCommands::Zoom100ButtonClick(TObject*)
{
    if (TPicFrame* frame = m_form.GetActiveFrame())
        frame->SetZoom(1.0, AdaptWindowSize());
}

void ViewCommands::ViewAllItemClick(TObject*)
{
    TPicFrame* frame = m_form.GetActiveFrame();
    if (!frame || !frame->GetPicture())
        return;
    // Forced, so a picture smaller than the area is enlarged to fill it instead of being shown at
    // 100%.
    FitPictureToWindow(frame, true);
    frame->PictureChanged();
}

void ViewCommands::AdaptWindowSizeMIClick(TObject*)
{
    if (Core* core = Core::GetCore())
        core->GetAdaptWindowSize().Toggle();
}

void ViewCommands::HQRenderingMIClick(TObject*)
{
    TMenuItem* item = m_form.FindMenuItem("HQRenderingMI");
    // The menu item's check mark holds the state when the item exists; without it the picture
    // windows' own setting is flipped.
    const bool on = item ? !item->GetChecked() : !TPicFrame::IsHighQuality();
    if (item)
        item->SetChecked(on);
    TPicFrame::SetHighQualityRendering(on);
    if (TPicFrame* frame = m_form.GetActiveFrame())
        frame->PictureChanged();
}

// ---- the zoom bar

void ViewCommands::OnZoomChanged(TPicFrame* frame)
{
    // Display only: the list box and the track bar follow the window's zoom, and both are set
    // without notification so that they don't zoom the window in turn.
    if (!frame)
        return;
    const double zoom = frame->GetZoom();
    const ToolBarCommands& bars = m_form.ToolBars();
    if (bars.ZoomComboBox)
    {
        // The entry left by an earlier odd zoom goes first. Otherwise the new one would land at
        // index 21 while index 20, still the old text, is selected.
        if (bars.ZoomComboBox->GetItemCount() > kFixedZoomEntries)
            bars.ZoomComboBox->DeleteItem(kFixedZoomEntries);
        const double percent = zoom * 100;
        const int* entry = std::end(kZoomPercents);
        // Converting a double beyond int's range is undefined, hence the check before the cast.
        // The cast cuts off decimals: 0.333 gives 33.3, then 33, which is entry 2. A value that
        // fails the check is treated as not in the list.
        if (std::isfinite(percent) && std::fabs(percent) < 1e6)
            entry = std::find(std::begin(kZoomPercents), std::end(kZoomPercents), static_cast<int>(percent));
        // Without notification: the box's own handler would zoom again to the entry's rounded
        // percentage (0.333 shows 33% but must stay 0.333).
        if (entry != std::end(kZoomPercents))
            bars.ZoomComboBox->SetItemIndex(static_cast<int>(entry - std::begin(kZoomPercents)), false);
        else
        {
            // For example 0.45 matches no fixed entry, so its text is appended at index 20 and
            // selected.
            bars.ZoomComboBox->AddItem(FormatZoomPercent(zoom));
            bars.ZoomComboBox->SetItemIndex(kFixedZoomEntries, false);
        }
    }
    // The logarithm below needs a zoom above zero.
    if (bars.ZoomTrackBar && zoom > 0)
    {
        const int minimum = bars.ZoomTrackBar->GetMin();
        const int maximum = bars.ZoomTrackBar->GetMax();
        // The scale is logarithmic, with 100% in the middle. On a bar from 0 to 100, zoom 0.1
        // gives 0, 1 gives 50, 10 gives 100, and 2 gives 1.301 * 50, rounded to 65.
        const double position = std::floor((std::log10(zoom) + 1) * ((maximum - minimum) * 0.5) + 0.5);
        // Clamped before the conversion, which a value beyond int's range would not survive.
        bars.ZoomTrackBar->SetPos(static_cast<int>(std::clamp(position, double(minimum), double(maximum))),
                                  false);
    }
}

double ViewCommands::TrackBarZoomFactor(int position, int minimum, int maximum)
{
    // An empty range would make the divisor below zero; 100% is the neutral answer.
    if (maximum <= minimum)
        return 1.0;
    // The inverse of the position formula in OnZoomChanged; change both together. On a bar from 0
    // to 100, position 75 gives 10 to the power 0.5, about 3.16.
    return std::pow(10.0, position / ((maximum - minimum) * 0.5) - 1.0);
}

bool ViewCommands::ZoomTextFactor(const GString& text, double& factor)
{
    float percent = 0;
    // Reads the number at the start and ignores what follows, so "150%" gives 150 and a factor of
    // 1.5. Text without a number, zero and negative values are refused and leave the factor
    // untouched.
    if (std::sscanf(text.GetData(), "%f", &percent) != 1 || !std::isfinite(percent) || percent <= 0)
        return false;
    factor = percent * 0.01;
    return true;
}

void ViewCommands::OnZoomTrackChange(GcTrackBar* trackBar, bool /*dragging*/)
{
    ZoomActiveFrame(TrackBarZoomFactor(trackBar->GetPos(), trackBar->GetMin(), trackBar->GetMax()));
}

void ViewCommands::OnZoomComboChange(GcComboBox* comboBox)
{
    double factor = 0;
    // Text that gives no usable number leaves the zoom as it is.
    if (ZoomTextFactor(comboBox->GetText(), factor))
        ZoomActiveFrame(factor);
}

void ViewCommands::ZoomActiveFrame(double factor)
{
    TPicFrame* frame = m_form.GetActiveFrame();
    if (!frame)
        return;
    // The Core's one observable flag is the one the picture windows read when they zoom.
    Core* core = Core::GetCore();
    frame->SetZoom(factor, core && core->GetAdaptWindowSize().Get());
}

// ---- fitting windows and pictures

void ViewCommands::FitNewPictureWindow(TPicFrame* frame)
{
    // With autoSize the zoom is chosen to suit the picture area; without it the zoom stays and the
    // window takes the picture's size.
    if (g_config.autoSize)
        FitPictureToWindow(frame, false);
    else
        FitWindowToPicture(frame);
}

void ViewCommands::FitPictureToWindow(TPicFrame* frame, bool forced)
{
    if (!frame || !frame->GetPicture() || !m_form.FramePanel)
        return;
    const GPoint area = m_form.FramePanel->GetSize();
    // The zoom below is worked out from the whole area, so a restored window has to start at its
    // top left corner to have that room.
    if (frame->IsRestored())
        frame->SetPosition(GPoint(0, 0));
    const GPoint size = frame->GetPicture()->GetSize();
    // Both sides are divisors below.
    if (size.x <= 0 || size.y <= 0)
        return;
    const int frameWidth = frame->GetFrameWidth(false);
    const int frameHeight = frame->GetFrameHeight(false);
    // Unless forced, a picture that fits together with its window frame is shown at 100% in a
    // window of its size, not enlarged.
    if (!forced && size.x + frameWidth < area.x && size.y + frameHeight < area.y)
    {
        frame->SetZoom(1.0, true);
        FitWindowToPicture(frame);
        return;
    }
    // The smaller ratio makes both directions fit. With an area of 1000 x 700, a frame of 10 x 30
    // and a picture of 2000 x 1000, the ratios are 0.495 and 0.67, so the zoom is 0.495.
    frame->SetZoom(std::min(double(area.x - frameWidth) / size.x, double(area.y - frameHeight) / size.y),
                   true);
}

void ViewCommands::FitWindowToPicture(TPicFrame* frame)
{
    // A maximized window keeps its size.
    if (!frame || !frame->GetPicture() || frame->IsMaximized())
        return;
    const GPoint zoomed = frame->GetZoomedSize();
    GPoint size(zoomed.x + frame->GetFrameWidth(false), zoomed.y + frame->GetFrameHeight(false));
    if (m_form.FramePanel)
    {
        // The window is cut off at the area's right and bottom edges, counted from where it
        // stands: in an area 1000 wide, a window at left 200 gets at most 800.
        const GPoint area = m_form.FramePanel->GetSize();
        size.x = std::min(size.x, area.x - frame->GetLeft());
        size.y = std::min(size.y, area.y - frame->GetTop());
    }
    frame->SetSizeAndScrollState(size, zoomed, frame->GetScrollPositions());
}

// ---- zoom to an area

void ViewCommands::ZoomToRect(TPicFrame* frame, const GRect& rect)
{
    const int width = rect.GetWidth();
    const int height = rect.GetHeight();
    if (!frame || width <= 0 || height <= 0)
        return;
    // The smaller ratio shows the whole area. A client of 800 x 600 and an area of 400 x 200 give
    // 2 and 3; 2 * 0.8 is 1.6, so the area takes 640 of the 800 pixels.
    const double zoom =
        std::min(double(frame->GetSkinClientWidth()) / width, double(frame->GetSkinClientHeight()) / height);
    const GPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    frame->SetZoom(zoom * kZoomToRectFill, centre, AdaptWindowSize());
}

void ViewCommands::ZoomToSelection()
{
    TPicFrame* frame = m_form.GetActiveFrame();
    const BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture || !picture->HasSelection())
        return;
    if (const Selection* selection = picture->GetSelection())
        ZoomToRect(frame, selection->GetBoundingRect());
}

void ViewCommands::ZoomToObject()
{
    TPicFrame* frame = m_form.GetActiveFrame();
    const BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    if (const BV::Layer* layer = picture->GetCurrentLayer())
        ZoomToRect(frame, layer->GetRect());
}

void ViewCommands::ZoomToSelectionClick(TObject*)
{
    ZoomToSelection();
}

void ViewCommands::ZoomToObjectClick(TObject*)
{
    ZoomToObject();
}

// ---- full-screen view and keys

void ViewCommands::FullScreenItemClick(TObject*)
{
    if (FullScreenOn())
        m_form.Panels().LeaveFullScreen();
    else
        m_form.Panels().EnterFullScreen();
}

bool ViewCommands::FormShortCut(uint16_t shortCut)
{
    // Without an active picture window no key is taken, not even Escape in full-screen view.
    if (!m_form.GetActiveFrame())
        return false;
    // Outside full-screen view these two keys fall through and are reported as not handled.
    if (FullScreenOn() && (shortCut == kKeyEscape || shortCut == kKeyF9))
    {
        m_form.Panels().LeaveFullScreen();
        return true;
    }
    if (shortCut == kKeyPadPlus)
    {
        ZoomInItemClick(&m_form);
        return true;
    }
    if (shortCut == kKeyPadMinus)
    {
        ZoomOutItemClick(&m_form);
        return true;
    }
    return false;
}

GcSizeConstraints ViewCommands::GetMinimumSize()
{
    // One open template editor among the picture windows, active or not, is enough to lower the
    // minimum from 800 x 600 to 640 x 480.
    bool editingTemplate = false;
    if (m_form.FramePanel)
        for (SkinForm* form : m_form.FramePanel->GetFrames())
            if (const auto* frame = dynamic_cast<TPicFrame*>(form))
                editingTemplate =
                    editingTemplate || dynamic_cast<TemplateEditorPicture*>(frame->GetPicture());
    // The last two values are the size of the virtual screen, the rectangle around all monitors,
    // not of the primary one.
    return GcSizeConstraints(editingTemplate ? 640 : 800, editingTemplate ? 480 : 600,
                             GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

// ---- tiling

void ViewCommands::CascadeFramesMIClick(TObject*)
{
    if (m_form.FramePanel)
        m_form.FramePanel->Cascade();
}

void ViewCommands::TileFramesMatrixMIClick(TObject*)
{
    if (m_form.FramePanel)
        m_form.FramePanel->TileMatrix();
}

void ViewCommands::TileFramesHorzMIClick(TObject*)
{
    if (m_form.FramePanel)
        m_form.FramePanel->TileSideBySide();
}

void ViewCommands::TileFramesVertMIClick(TObject*)
{
    if (m_form.FramePanel)
        m_form.FramePanel->TileOneBelowOther();
}

// ---- automatic fixes

void ViewCommands::AutoContrastMIClick(TObject*)
{
    // Corrects the picture directly, without the effect reset and pixel copy that
    // TutorCommands::RunAutoCorrection puts around the same call.
    if (m_form.GetActiveFrame())
        if (BV::Picture* picture = m_form.GetActiveFrame()->GetPicture())
            PictureCommands::AutoContrast(*picture);
}

void ViewCommands::OnAutoColorMIClick(TObject*)
{
    if (m_form.GetActiveFrame())
        if (BV::Picture* picture = m_form.GetActiveFrame()->GetPicture())
            PictureCommands::AutoColor(*picture);
}
