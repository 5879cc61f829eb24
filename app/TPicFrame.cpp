/*
 * Keeps one picture on screen at a zoom and scroll position, and lets go of it when its window
 * goes. A zoom change passes through StoreZoom, then sets window size and scroll state together;
 * the coordinate methods work from the resulting zoom and positions. Painting composes the picture
 * through the view, while smaller updates gather in m_damaged, in window coordinates, until
 * DrawOverlays redraws that area from the view's back buffer and clears it. A changed part of the
 * picture must therefore be rendered to the back buffer before its area is flushed. Without a
 * picture there is no view, and painting only fills the background.
 */
#include "TPicFrame.h"

#include "DVDLayoutBackgroundPicture.h"
#include "Effect.h"
#include "FormatZoomPercent.h"
#include "GCanvas.h"
#include "GSkin.h"
#include "GTimer.h"
#include "GcButton.h"
#include "GcPictureFramePanel.h"
#include "Layer.h"
#include "MonitorGammaTable.h"
#include "PicBrowser.h"
#include "PicFrameMenus.h"
#include "PicFrameOutline.h"
#include "PicFrameRepeats.h"
#include "Picture.h"
#include "PictureReactions.h"
#include "PictureView.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "Selection.h"
#include "SkinColors.h"
#include "SkinScrollBar.h"
#include "SkinSrv.h"
#include "TMainForm.h"
#include "ToolMode.h"
#include "ToolModeSrv.h"
#include "ViewRequest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

// Read at each rendering, so a change shows only once a window is composed again; setting it
// repaints nothing.
bool TPicFrame::s_highQuality = false;

namespace
{

constexpr int kForegroundHint = 50339;
constexpr int kForegroundButtonLeft = 10;
constexpr int kForegroundButtonTop = 10;

// The layer's pixels over white, through the gamma curves.
void ToDisplay(const PixMapARGB32& pixels, std::vector<uint32_t>& out)
{
    const GPoint size = pixels.GetSize();
    out.resize(size_t(size.x) * size_t(size.y));
    const auto* source = reinterpret_cast<const uint32_t*>(pixels.GetBits());
    // Three curves of 256 entries lie one after the other: red from 0, green from 256, blue from
    // 512.
    const unsigned char* gamma = MonitorGammaTable.data();
    for (size_t i = 0; i < out.size(); ++i)
    {
        const uint32_t p = source[i];
        const uint32_t a = p >> 24;
        // Blends a channel with white by alpha; the 127 rounds to the nearest value. For c = 100
        // and a = 128 the sum is 12800 + 32385 + 127 = 45312, which gives 177. The largest result
        // is 255, so it stays a valid index into a curve.
        const auto over = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        const uint32_t r = over(p >> 16 & 0xFF);
        const uint32_t g = over(p >> 8 & 0xFF);
        const uint32_t b = over(p & 0xFF);
        out[i] = uint32_t(gamma[r]) << 16 | uint32_t(gamma[256 + g]) << 8 | gamma[512 + b];
    }
}

} // namespace

TPicFrame::TPicFrame(BV::Picture* picture, GcPictureFramePanel* pictureArea, ToolModeSrv* tools)
    : PictureFrameSkinForm(nullptr, pictureArea), m_picture(picture), m_tools(tools)
{
    if (m_picture)
    {
        // Without memory for the view's block map the window shows nothing rather than losing the
        // picture it was handed.
        try
        {
            m_view = std::make_unique<PictureView>();
        }
        catch (...)
        {
        }
    }
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnResize = [this](TObject*) { FormResize(); };
    // A child window of the area, placed in its coordinates; a window the skin made already
    // is made anew as one.
    if (pictureArea && pictureArea->GetPeer())
    {
        SetParentWindow(pictureArea->GetPeer()->GetHandle());
        if (HandleAllocated())
            RecreateWnd();
    }
    // Makes the repeats, the menus and the drop handlers too, which the input methods use without
    // testing for null.
    InitInput();
    CreateForegroundButton();
    m_outline = std::make_unique<PicFrameOutline>(*this);
    SetBounds(0, 0, 500, 400);
    // Shown whenever the zoomed picture is larger than the drawing area.
    GetHorzScrollBar()->SetVisible(true);
    GetVertScrollBar()->SetVisible(true);
    // The centre has to be known before SetZoom below, which takes m_centre as the point to show
    // in the middle. A picture of 801 x 600 starts at (400, 300).
    if (m_picture)
    {
        const GPoint size = m_picture->GetSize();
        m_centre = GPoint(size.x / 2, size.y / 2);
    }
    SetZoom(1.0, false);
    // Fits the back buffer to the client area as it stands after the bounds, scroll bars and zoom
    // have been set.
    FormResize();
}

TPicFrame::~TPicFrame()
{
    // Leaving the area deactivates the window when it was the active one: its timer is still there.
    LetGoOfPicture();
    // The menus and the button go while the window is still there, the picture before its timers.
    m_menus.reset();
    m_foregroundButton.reset();
    // The window owns the picture. The pointer is cleared at once because the methods of this
    // class test m_picture before using it, also when they are called while the rest is taken
    // down.
    delete m_picture;
    m_picture = nullptr;
    m_view.reset();
    m_repeats.reset();
    m_outline.reset();
    m_zoomListeners.clear();
}

void TPicFrame::CreateForegroundButton()
{
    // Other kinds of picture get no button, so m_foregroundButton stays null and its users have to
    // test it.
    if (!m_picture || m_picture->GetKind() != DVDLayoutBackgroundPicture::Kind)
        return;
    m_foregroundButton = std::make_unique<GcButton>(nullptr);
    m_foregroundButton->SetParentWindow(this);
    if (SkinSrv* skins = SkinSrv::GetInstance())
        if (GSkin* icons = skins->GetIconsSkin())
            m_foregroundButton->SetPhases(icons->GetButtonPhases("Foreground"));
    m_foregroundButton->SetToggle(true);
    // Starts down, so the foreground is drawn from the first painting on.
    m_foregroundButton->SetDown(true);
    m_foregroundButton->SetHint(LoadRStrGString(kForegroundHint));
    m_foregroundButton->SetPosition(kForegroundButtonLeft, kForegroundButtonTop);
    m_foregroundButton->SetOnClick(
        new GFunctor1_void<TPicFrame, GcButton*>(this, &TPicFrame::ForegroundClick));
    m_foregroundButton->Show();
}

void TPicFrame::ForegroundClick(GcButton*)
{
    // Nothing is stored here: FillRequest asks the button for its state when the window is painted
    // again.
    PictureChanged();
}

bool TPicFrame::IsForegroundShown() const
{
    return m_picture && m_picture->GetKind() == DVDLayoutBackgroundPicture::Kind && m_foregroundButton &&
           m_foregroundButton->IsDown();
}

GcSizeConstraints TPicFrame::GetMinimumSize()
{
    return GcSizeConstraints(kMinWindowSide, kMinWindowSide, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                             GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

void TPicFrame::LetGoOfPicture()
{
    // Only this window's own picture is taken back; when another one is active, it stays so.
    if (MainForm && m_picture && MainForm->GetActivePicture() == m_picture)
        MainForm->SetActivePicture(nullptr, nullptr);
    // The picture goes with the window: its thumbnail must not stay behind, also when the window
    // is deleted without being closed.
    if (MainForm && m_picture && MainForm->PicBrowserForm && MainForm->PicBrowserForm->FindItem(m_picture))
        MainForm->PicBrowserForm->RemovePicture(m_picture);
    // A window deleted without closing leaves the picture area too.
    if (m_pictureArea)
        m_pictureArea->RemoveFrame(this);
}

// ---- zoom and scrolling

GPoint TPicFrame::GetZoomedSize() const
{
    if (!m_picture)
        return GPoint(0, 0);
    const GPoint size = m_picture->GetSize();
    // Cut to whole pixels, so a side may come out as 0: 5 pixels at zoom 0.1 give 0.
    return GPoint(int(size.x * m_zoom), int(size.y * m_zoom));
}

void TPicFrame::SetHighQualityRendering(bool on)
{
    s_highQuality = on;
}

bool TPicFrame::IsHighQuality()
{
    return s_highQuality;
}

void TPicFrame::AddZoomListener(CbPicFrame* listener)
{
    // Takes ownership of the functor. It is not called on being added, only from the next
    // StoreZoom on.
    if (listener)
        m_zoomListeners.emplace_back(listener);
}

void TPicFrame::StoreZoom(double factor)
{
    // A comparison with NaN is false, so it lands on the lower limit.
    m_zoom = factor >= kMinZoom ? std::min(factor, kMaxZoom) : kMinZoom;
    // Listeners already read the new zoom, but the window size and scroll positions are still the
    // old ones, since the callers set those after StoreZoom. A listener must not add another one
    // here, as the vector is being walked.
    for (const auto& listener : m_zoomListeners)
        listener->Invoke(this);
    UpdateCaption();
}

GPoint TPicFrame::ZoomedWindowSize(bool adapt) const
{
    // A maximized window keeps its size whatever adapt says.
    if (!adapt || IsMaximized() || !m_picture)
        return GetSize();
    const GPoint zoomed = GetZoomedSize();
    int width = int(zoomed.x + GetFrameWidth(false));
    int height = int(zoomed.y + GetFrameHeight(false));
    if (m_pictureArea)
    {
        // Limits the window to what is left of the area to its right and below it: at left 200 in
        // an area 1000 wide it becomes at most 800 wide. Its position is not changed.
        const GPoint area = m_pictureArea->GetSize();
        width = std::min(width, area.x - GetLeft());
        height = std::min(height, area.y - GetTop());
    }
    return GPoint(width, height);
}

void TPicFrame::SetZoom(double factor, bool adapt)
{
    SetZoom(factor, m_centre, adapt);
}

// Scrolls so that the centre's picture point falls in the middle of the drawing area. With centre
// x 400, zoom 2 and a drawing area 500 wide, the position is (400 - 250 / 2) * 2 = 550, and 400 *
// 2 - 550 = 250 is the middle.
void TPicFrame::SetZoom(double factor, const GPoint& centre, bool adapt)
{
    StoreZoom(factor);
    // Needs the new m_zoom, so StoreZoom has to come first. The halves below are taken from this
    // coming size, not from the present one.
    const GPoint size = ZoomedWindowSize(adapt);
    const int halfHeight = (size.y - GetFrameHeight(false)) / 2;
    const int halfWidth = (size.x - GetFrameWidth(false)) / 2;
    const GPoint scroll(int((centre.x - halfWidth / m_zoom) * m_zoom),
                        int((centre.y - halfHeight / m_zoom) * m_zoom));
    SetSizeAndScrollState(size, GetZoomedSize(), scroll);
    // Set after the scroll state, so the requested point stands even if ScrollWindowContents has
    // written m_centre meanwhile.
    m_centre = centre;
    InvalidateAll();
    if (HandleAllocated())
        InvalidateWindow();
}

// Keeps the picture point under the given window point in place. With zoom 1, position 100 and
// window x 50 the point is 150; at zoom 2 the position becomes 150 * 2 - 50 = 250, and 300 - 250
// is 50 again.
void TPicFrame::SetZoomAtPoint(double factor, const GPoint& window, bool adapt)
{
    // Saved before StoreZoom overwrites it: the present scroll positions are still in the old
    // scale.
    const double oldZoom = m_zoom;
    StoreZoom(factor);
    const GPoint size = ZoomedWindowSize(adapt);
    const GPoint positions = GetScrollPositions();
    const GPoint scroll(int((positions.x + window.x) / oldZoom * m_zoom - window.x),
                        int((positions.y + window.y) / oldZoom * m_zoom - window.y));
    SetSizeAndScrollState(size, GetZoomedSize(), scroll);
    // Read back from the positions really in force, since the point in the middle moves when
    // another one is held fixed.
    m_centre = WindowToPicture(MiddleOfDrawingArea());
    InvalidateAll();
    if (HandleAllocated())
        InvalidateWindow();
}

void TPicFrame::UpdateScrollRanges()
{
    // Passes the present positions on with the new size, so the view stays where it was as far as
    // the form allows.
    SetScrollState(GetZoomedSize(), GetScrollPositions());
}

GPoint TPicFrame::MiddleOfDrawingArea() const
{
    return GPoint(GetSkinClientWidth() / 2, GetSkinClientHeight() / 2);
}

bool TPicFrame::ScrollWindowContents(int dx, int dy)
{
    // The form has its new positions already; it moves the window's pixels and repaints the band.
    m_centre = WindowToPicture(MiddleOfDrawingArea());
    // The back buffer has to move by the same distance as the window's pixels, or later redraws
    // from it would show the old position.
    if (PictureView* view = GetView())
        view->ScrollBackBuffer(dx, dy);
    return false;
}

// ---- coordinates

GPoint TPicFrame::WindowToPicture(const GPoint& window) const
{
    const GPoint scroll = GetScrollPositions();
    // The zoom is at least kMinZoom, so the division is defined. At zoom 2 and position 100,
    // window x 50 and 51 both give 75. Because of the truncation, x -1 at position 0 gives 0, not
    // -1.
    return GPoint(int((scroll.x + window.x) / m_zoom), int((scroll.y + window.y) / m_zoom));
}

GPoint TPicFrame::PictureToWindow(const GPoint& picture) const
{
    return PictureToWindow(double(picture.x), double(picture.y));
}

GPoint TPicFrame::PictureToWindow(double x, double y) const
{
    const GPoint scroll = GetScrollPositions();
    return GPoint(int(x * m_zoom - scroll.x), int(y * m_zoom - scroll.y));
}

GRect TPicFrame::PictureRectToWindow(const GRect& picture, bool outline) const
{
    const GPoint topLeft = PictureToWindow(GPoint(picture.left, picture.top));
    const GPoint bottomRight = PictureToWindow(GPoint(picture.right, picture.bottom));
    // Tested before the outline is added, so such a rectangle stays empty with it too: 0..5 on
    // both axes at zoom 0.1 and position 0 becomes 0..0.
    if (topLeft == bottomRight)
        return GRect(0, 0, 0, 0);
    // One pixel more at the left and top, two at the right and bottom: 10..20 at zoom 2 and
    // position 0 becomes 19..42.
    if (outline)
        return GRect(topLeft.x - 1, topLeft.y - 1, bottomRight.x + 2, bottomRight.y + 2);
    return GRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

GPoint TPicFrame::GetVisibleOrigin() const
{
    const GPoint scroll = GetScrollPositions();
    return GPoint(int(scroll.x / m_zoom), int(scroll.y / m_zoom));
}

// ---- repainting

void TPicFrame::FillRequest(ViewRequest& request)
{
    // The window's own overlays, then, while it is the active window, the current tool's.
    m_overlayLists.clear();
    // The tool's list follows the window's own. Asking for the mode with false leaves out a lent
    // tool, so the chosen tool's overlays stay listed during a pan.
    m_overlayLists.push_back(&m_overlays);
    if (IsActive())
        if (m_tools)
            if (ToolMode* tool = m_tools->GetCurrentMode(false))
                m_overlayLists.push_back(&tool->GetOverlays());
    request.picture = m_picture;
    // The request points to this window's member list, which the next FillRequest refills; use a
    // request up before filling another.
    request.overlayLists = &m_overlayLists;
    request.clientSize = GetSkinClientSize();
    request.zoom = m_zoom;
    request.scrollOffset = GetScrollPositions();
    // The outline is missing while the constructor and the destructor run.
    request.animationPhase = m_outline ? m_outline->GetPhase() : 0;
    request.drawForeground = IsForegroundShown();
    request.drawSelection = m_selectionShown;
}

void TPicFrame::Paint(GCanvas* canvas)
{
    PictureView* view = GetView();
    if (!view)
    {
        // With nothing to compose, the whole client area has to be painted here.
        canvas->FillRect(GetSkinClientRect(), g_skinColors[kPicFrameOutsideColor]);
        return;
    }
    ViewRequest request;
    FillRequest(request);
    request.canvas = canvas;
    request.clipRect = canvas->GetClipRect();
    request.highQuality = s_highQuality;
    view->RenderFrame(request);
}

void TPicFrame::RenderToBackBuffer(const GRect& window, bool sampled)
{
    PictureView* view = GetView();
    if (!view)
        return;
    ViewRequest request;
    FillRequest(request);
    // No canvas is set, so the result stays in the back buffer until the area is redrawn from it.
    request.clipRect = window;
    request.highQuality = s_highQuality && !sampled;
    view->RenderFrame(request);
}

void TPicFrame::InvalidateAll()
{
    // Only notes the damage; the screen changes when DrawOverlays runs. InvalidateWindow, by
    // contrast, asks for a full painting.
    m_damaged.Unite(ClipRect(0, 0, GetWidth(), GetHeight()));
}

void TPicFrame::InvalidateRect(const GRect& window)
{
    m_damaged.Unite(ClipRect(window.Intersect(GRect(0, 0, GetWidth(), GetHeight()))));
}

void TPicFrame::ResetDamagedRect()
{
    // Drops the noted damage without drawing it.
    m_damaged.Clear();
}

void TPicFrame::FlushDamagedRect()
{
    // The picture gathers its changes in picture coordinates. They are composed, added to the
    // damage and then cleared, so the next flush does not compose them again.
    if (m_picture && !m_picture->GetChangedArea().IsEmpty())
    {
        const GRect window = PictureRectToWindow(m_picture->GetChangedArea(), true);
        RenderToBackBuffer(window);
        m_damaged.Unite(ClipRect(window));
        m_picture->ClearChangedArea();
    }
    DrawOverlays();
}

void TPicFrame::ShowChangedArea(const GRect& picture, bool sampled)
{
    if (!m_picture || picture.IsEmpty())
        return;
    const GRect window = PictureRectToWindow(picture, true);
    // Leaves the picture's own changed area untouched, so whatever is noted there is still
    // composed by the next FlushDamagedRect.
    RenderToBackBuffer(window, sampled);
    m_damaged.Unite(ClipRect(window));
    DrawOverlays();
}

void TPicFrame::RedrawFromBackBuffer(const GRect& window)
{
    PictureView* view = GetView();
    if (!view || !HandleAllocated() || window.IsEmpty())
        return;
    HDC dc = ::GetDC(GetHandle());
    if (!dc)
        return;
    {
        // The canvas has a block of its own so that it is gone before the device context is
        // released.
        GCanvas canvas(dc);
        ViewRequest request;
        FillRequest(request);
        request.canvas = &canvas;
        request.clipRect = window;
        view->RenderSelection(request);
    }
    ::ReleaseDC(GetHandle(), dc);
}

void TPicFrame::DrawOverlays()
{
    if (!m_damaged.IsEmpty())
        RedrawFromBackBuffer(m_damaged);
    // Cleared even when the redraw had no view or window handle, so old damage does not pile up.
    m_damaged.Clear();
}

void TPicFrame::AddOverlay(OverlayObject* object)
{
    if (!object)
        return;
    // Attached first, so the object has its view when it is asked for its bounds. The list holds a
    // plain pointer: the caller keeps the object alive until RemoveOverlay, and adds it once, as
    // removal erases one entry.
    object->SetView(this);
    InvalidateRect(object->GetBounds());
    m_overlays.push_back(object);
}

void TPicFrame::RemoveOverlay(OverlayObject* object)
{
    if (!object)
        return;
    const auto it = std::find(m_overlays.begin(), m_overlays.end(), object);
    if (it != m_overlays.end())
        m_overlays.erase(it);
    // The bounds are asked for while the object still has its view; it is detached last.
    InvalidateRect(object->GetBounds());
    object->SetView(nullptr);
}

void TPicFrame::ShowSelection(bool shown)
{
    if (shown == m_selectionShown)
        return;
    m_selectionShown = shown;
    // The outline lies over the back buffer: redrawn from it, the window shows it or not.
    InvalidateAll();
}

void TPicFrame::UpdateCaption()
{
    if (!m_picture)
    {
        SetCaption(GString());
        return;
    }
    const GPoint size = m_picture->GetSize();
    GString dimensions;
    // A modified picture named Sky of 800 x 600 gives "Sky*, [800x600] " followed by the zoom.
    dimensions.Format(", [%dx%d] ", size.x, size.y);
    GString caption =
        m_picture->GetName() + (m_picture->IsModified() ? "*" : "") + dimensions + FormatZoomPercent(m_zoom);
    if (const BV::Layer* layer = m_picture->GetCurrentLayer())
        if (Effect* effect = layer->GetEffect())
            caption += " <" + effect->GetDisplayName() + ">";
    SetCaption(caption);
    // The main window's title follows only the active window, so the others leave it alone.
    if (MainForm && MainForm->GetActiveFrame() == this)
        MainForm->Reactions().UpdateTitle();
}

void TPicFrame::PictureChanged()
{
    InvalidateAll();
    if (HandleAllocated())
        InvalidateWindow();
}

void TPicFrame::OnPictureChanged(BV::Picture*, PictureAction*)
{
    // Ranges first, since the change may have given the picture another size; the caption shows
    // that size too.
    UpdateScrollRanges();
    UpdateCaption();
    PictureChanged();
}

// ---- size, activation, closing

void TPicFrame::FormResize()
{
    // Resized before the repaint is asked for, so the next painting composes into a buffer of the
    // right size.
    if (PictureView* view = GetView())
        view->ResizeBackBuffer(GetSkinClientSize());
    InvalidateAll();
    if (HandleAllocated())
        InvalidateWindow();
}

std::vector<uint32_t> TPicFrame::ComposeForDisplay(const BV::Picture& picture)
{
    std::vector<uint32_t> out;
    try
    {
        // A single layer needs no merging, so it is read directly and the cost of a copy is saved.
        if (picture.GetLayerCount() == 1)
        {
            if (const BV::Layer* background = picture.GetLayer(0); background && background->GetPixels())
                ToDisplay(*background->GetPixels(), out);
            return out;
        }
        // The objects are merged on a copy, as they are for a file format without layers.
        const std::unique_ptr<BV::Picture> flat(picture.Clone());
        if (!flat || !flat->FlattenLayers())
            return out;
        if (const BV::Layer* background = flat->GetLayer(0); background && background->GetPixels())
            ToDisplay(*background->GetPixels(), out);
    }
    catch (const std::exception&)
    {
        // Drops a partly filled result, so callers can take an empty vector as failure.
        out.clear();
    }
    return out;
}

void TPicFrame::Activated()
{
    if (m_pictureArea)
        m_pictureArea->SetActiveFrame(this);
    if (MainForm && m_picture)
        MainForm->Reactions().OnFrameActivated(this);
    // The outline runs only in the active window; Deactivated stops it.
    if (m_picture)
        m_outline->Start();
}

void TPicFrame::Deactivated()
{
    // Also while the window is taken down, its timer gone.
    if (m_outline)
        m_outline->Stop();
    if (MainForm && m_picture)
        MainForm->Reactions().EndPictureSessions(this);
}

bool TPicFrame::QueryClose()
{
    // Without a main window there is nobody to ask, and the window closes.
    return !MainForm || MainForm->Reactions().QueryClosePictureWindow(this);
}

void TPicFrame::BeforeClose()
{
    m_outline->Stop();
    RevokeDropTarget();
    // Done while the picture still exists; it is deleted only by the destructor, whose
    // LetGoOfPicture then finds it no longer active.
    if (MainForm && m_picture && MainForm->GetActivePicture() == m_picture)
    {
        MainForm->SetActivePicture(nullptr, nullptr);
        MainForm->Reactions().UpdateTitle();
    }
}

void TPicFrame::FormClose(TObject*, TCloseAction& action)
{
    // The form is freed after closing, which runs the destructor and deletes the picture.
    action = caFree;
    if (!m_pictureArea)
        return;
    SkinForm* next = m_pictureArea->GetActiveFrame();
    // Skipped when the area still names this window, which must not become active again while it
    // closes.
    if (next && next != this)
        next->SetActive(true);
}
