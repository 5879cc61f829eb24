/*
 * Draws a source map as it is and as an effect changes it, side by side or the changed view alone,
 * with zooming and mouse panning. A start call stores the maps, ShowArea lays out the box and
 * picks a zoom, and Refresh paints "Before" at once and asks for an "After" pass. RequestPreview
 * snapshots the effect's parameters and signals the worker, which fills m_afterPixels through
 * RenderAfterPass; ShowAfter then copies that buffer into the image. The thread's mutex guards
 * what both sides use: RequestPreview and ShowAfter just try it, and a request that meets a
 * running pass is kept in m_snapshotPending for ShowAfter to repeat.
 */
#include "TPreviewBoxEx3.h"

#include "ColorVCL.h"
#include "EffectCallbackProvider.h"
#include "EffectEnv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "SkinColors.h"
#include "TBevel.h"
#include "TBitmap.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPreviewBoxEx3Thread.h"
#include "TScrollBar.h"
#include "TSpeedButton.h"
#include "TTimer.h"
#include "WorkerPool.h"
#include "windows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
// SetSinglePreview just stores this flag; a box applies it when a start call lays it out, and
// ViewButtonClick applies it to its own box.
bool g_singlePreview = false;

// A band renders at least this many source pixels: a smaller pass is quick on one thread, and a
// small view needs no copies of the effect beside the first.
constexpr int64_t kBandPixels = 65536;

// The names of the layer mix operations, as the parameter panel's combo box lists them.
constexpr int kMixNameIds[19] = {49809, 49191, 50067, 49772, 49386, 49385, 50182, 50181, 49477, 49481,
                                 49973, 49556, 49612, 49697, 49699, 49698, 49960, 49549, 49338};

// The box is the button's owner and frees it, as with the labels, images and bevels made below, so
// the raw pointers need no delete.
TSpeedButton* MakeButton(TPreviewBoxEx3* box, const char* glyph, int hintId)
{
    auto* button = new TSpeedButton(box);
    button->SetParent(box);
    button->SetFlat(true);
    button->SetBounds(0, 0, 21, 21);
    button->SetHint(LoadRStr(hintId));
    button->SetShowHint(true);
    // A missing glyph leaves the button plain rather than the box unmade.
    try
    {
        TBitmap bitmap;
        bitmap.LoadFromResourceName(GetModuleHandleA(nullptr), glyph);
        button->SetGlyph(&bitmap);
    }
    catch (const EInvalidGraphic&)
    {
    }
    return button;
}

TLabel* MakeLabel(TPreviewBoxEx3* box, const AnsiString& text)
{
    auto* label = new TLabel(box);
    label->SetParent(box);
    label->SetTransparent(true);
    label->SetCaption(text);
    return label;
}

TImage* MakeImage(TPreviewBoxEx3* box)
{
    auto* image = new TImage(box);
    image->SetParent(box);
    image->SetStretch(true);
    image->SetIncrementalDisplay(true);
    image->SetCursor(crHandPoint);
    return image;
}

TBevel* MakeBevel(TPreviewBoxEx3* box)
{
    auto* bevel = new TBevel(box);
    bevel->SetParent(box);
    bevel->SetShape(bsBox);
    bevel->SetStyle(bsLowered);
    return bevel;
}
} // namespace

TPreviewBoxEx3::TPreviewBoxEx3(TComponent* owner) : TCustomPanel(owner)
{
    // Without bevels of its own the panel leaves its whole width and height to the arithmetic in
    // UpdateLayout.
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    // Three tables of 256 bytes, red, green and blue in that order. They map each value to itself
    // until a start call brings an environment with a gamma table.
    for (int i = 0; i < 256; ++i)
        m_gamma[i] = m_gamma[256 + i] = m_gamma[512 + i] = static_cast<unsigned char>(i);

    m_afterBevel = MakeBevel(this);
    m_beforeBevel = MakeBevel(this);
    m_afterImage = MakeImage(this);
    m_beforeImage = MakeImage(this);

    m_zoomBar = new TScrollBar(this);
    m_zoomBar->SetParent(this);
    m_zoomBar->SetKind(sbVertical);
    m_zoomBar->SetParams(m_zoom, kMinZoom, kMaxZoom);
    m_zoomBar->SetSmallChange(1);
    m_zoomBar->SetLargeChange(2);
    m_zoomBar->SetTabStop(false);
    m_zoomBar->OnScroll = [this](TObject*, TScrollCode code, int& position)
    {
        m_zoomBar->SetPosition(position);
        // The steps of a scroll were rendered as they came, so its closing notice would just
        // repeat the last pass.
        if (code != scEndScroll)
        {
            UpdateZoom();
            Refresh();
        }
    };

    m_zoomIn = MakeButton(this, "PREV_ZOOMINBM", 49230);
    m_zoomOut = MakeButton(this, "PREV_ZOOMOUTBM", 49231);
    m_single = MakeButton(this, "PREV_SINGLEBM", 49450);
    m_double = MakeButton(this, "PREV_DOUBLEBM", 50223);
    // Speed buttons that share a non-zero group index release each other, so pressing one view
    // button raises the other.
    m_single->SetGroupIndex(1);
    m_double->SetGroupIndex(1);
    (g_singlePreview ? m_single : m_double)->SetDown(true);
    // A lower index means fewer source pixels per display pixel, so zooming in counts down.
    m_zoomIn->OnClick = [this](TObject*) { ZoomBy(-1); };
    m_zoomOut->OnClick = [this](TObject*) { ZoomBy(1); };
    m_single->OnClick = [this](TObject*) { ViewButtonClick(true); };
    m_double->OnClick = [this](TObject*) { ViewButtonClick(false); };

    m_beforeLabel = MakeLabel(this, LoadRStr(50168));
    m_afterLabel = MakeLabel(this, LoadRStr(49780));
    m_ratioLabel = MakeLabel(this, RatioText(m_zoom));
    m_mixLabel = MakeLabel(this, "");

    for (TImage* image : {m_afterImage, m_beforeImage})
    {
        image->OnMouseMove = [this](TObject*, TShiftState shift, int x, int y)
        { ImageMouseMove(shift, x, y); };
        // Forgetting the last point ends the drag. Otherwise the next drag would start with a jump
        // from where this one stopped.
        image->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { m_lastMouse.reset(); };
    }

    // No maps are set yet, so a pass before the first start call finds no destination and
    // RenderAfterPass returns false.
    m_thread = std::make_unique<TPreviewBoxEx3Thread>(this);

    m_timer = new TTimer(this);
    m_timer->SetEnabled(false);
    m_timer->SetInterval(kResizeDelayMs);
    m_timer->OnTimer = [this](TObject*) { ResizeTimerTick(); };
}

// The order matters: the timer stops so that it asks for nothing more, m_closing turns
// RequestPreview and ShowAfter into no-ops, and then the thread goes while the maps and buffers a
// pass works on still exist.
TPreviewBoxEx3::~TPreviewBoxEx3()
{
    m_timer->SetEnabled(false);
    // The pass that runs ends first; the views it posted are dropped with the thread.
    m_closing = true;
    m_thread.reset();
}

// Index 15 gives 1, and from there up the value is a whole number, 16 at index 30. Below 15 it is
// a fraction: 1/2 at 14, down to 1/16 at 0.
double TPreviewBoxEx3::ScaleOf(int zoom)
{
    return zoom > 14 ? double(zoom - 14) : 1.0 / double(16 - zoom);
}

// 65536 stands for one source pixel, so a display position times the step, shifted right by 16, is
// a source position. Index 17 gives 196608, three source pixels per display pixel; index 14 gives
// 32768, half of one.
int TPreviewBoxEx3::StepOf(int zoom)
{
    return zoom > 14 ? (zoom - 14) * 65536 : 65536 / (16 - zoom);
}

// Source pixels come first: index 18 reads "4:1", a reduction, and index 10 reads "1:6", a
// magnification.
AnsiString TPreviewBoxEx3::RatioText(int zoom)
{
    char text[16];
    if (zoom > 14)
        std::snprintf(text, sizeof text, "%d:1", zoom - 14);
    else
        std::snprintf(text, sizeof text, "1:%d", 16 - zoom);
    return AnsiString(text);
}

// Stores the index and nothing else. UpdateZoom takes it from the scroll bar's position and then
// works out the offsets and the caption, so a change on a visible box goes through the bar.
void TPreviewBoxEx3::SetZoom(int zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
}

void TPreviewBoxEx3::SetSinglePreview(bool single)
{
    g_singlePreview = single;
}

bool TPreviewBoxEx3::GetSinglePreview()
{
    return g_singlePreview;
}

void TPreviewBoxEx3::StartEffectPreview(const GRect& region, PixMapARGB32* source, PixChannel* mask,
                                        int transparency, int mixOp, EffectCallbackProvider* provider,
                                        int width, int height, int left, int top)
{
    {
        // Waits for a running pass to end, because the lines below replace, and may free, the maps
        // that pass is using.
        std::lock_guard<std::mutex> lock(m_thread->GetMutex());
        m_effectMode = true;
        m_source = source;
        m_mask = mask;
        m_transparency = std::clamp(transparency, 0, 100);
        m_mixOp = mixOp;
        m_provider = provider;
        // The new provider's copies have taken no snapshot yet: a pass before it renders in one band.
        m_snapshotCopies = 1;
        // The effect renders into a copy, which leaves the source as it is for the "Before" view
        // and as the input of the next pass.
        m_ownDestination.reset(source ? new PixMapARGB32(*source) : nullptr);
        m_destination = m_ownDestination.get();
        EffectEnv* env = provider ? provider->GetEnv() : nullptr;
        if (env && env->GetGammaTable())
            std::memcpy(m_gamma.data(), env->GetGammaTable(), m_gamma.size());
    }
    char text[16];
    std::snprintf(text, sizeof text, "%2u", unsigned(m_transparency));
    // An operation outside 0 to 18 would read past the name table, so the caption falls back to
    // the first name.
    const int op = mixOp >= 0 && mixOp < 19 ? mixOp : 0;
    m_mixLabel->SetCaption(LoadRStr(50087) + ": " + text + "%, " + LoadRStr(kMixNameIds[op]));
    ShowArea(region, width, height, left, top);
}

void TPreviewBoxEx3::StartCallbackPreview(const GRect& region, PixMapARGB32* source,
                                          PixMapARGB32* destination, EffectEnv* env, int width, int height,
                                          int left, int top)
{
    {
        // The caller's destination replaces the box's own, which is freed under the lock so that
        // no pass still reads it. With no provider a pass renders no effect and just converts the
        // destination for display.
        std::lock_guard<std::mutex> lock(m_thread->GetMutex());
        m_effectMode = false;
        m_source = source;
        m_destination = destination;
        m_ownDestination.reset();
        m_mask = nullptr;
        m_provider = nullptr;
        m_snapshotCopies = 1;
        if (env && env->GetGammaTable())
            std::memcpy(m_gamma.data(), env->GetGammaTable(), m_gamma.size());
    }
    ShowArea(region, width, height, left, top);
}

// Shared end of both start calls. The steps build on each other: the bounds give the view size,
// the view size gives the zoom, and UpdateZoom turns the zoom and the centre into offsets.
void TPreviewBoxEx3::ShowArea(const GRect& region, int width, int height, int left, int top)
{
    {
        std::lock_guard<std::mutex> lock(m_thread->GetMutex());
        m_offsetX = 0;
        m_offsetY = 0;
        SetBounds(left, top, width, height);
        const int w = region.right - region.left;
        const int h = region.bottom - region.top;
        m_centreX = region.left + w / 2;
        m_centreY = region.top + h / 2;
        UpdateVisibility();
        UpdateLayout();
        // The zoom that shows the whole region.
        const double r =
            std::max(double(w) / std::max(1, m_viewWidth), double(h) / std::max(1, m_viewHeight));
        // r is the source pixels needed per display pixel on the tighter axis. A region 750 wide
        // in a view of 300 gives 2.5, so z = 17, three to one, and it fits. A region 90 wide gives
        // 0.3, 1 / r is 3.33, so z = 13, and 90 * 3 = 270 fits too. An empty region gets 1:1, and
        // one that needs more than 16 to one is cut off at kMaxZoom.
        int z;
        if (r > 1)
            z = std::min(kMaxZoom, int(std::trunc(r + 15)));
        else if (r > 0)
            z = std::max(kMinZoom, 16 - int(std::trunc(1 / r)));
        else
            z = 15;
        m_zoomBar->SetPosition(z);
        UpdateZoom();
    }
    // Outside the block above, because RequestPreview tries the same mutex and std::mutex is not
    // recursive.
    Refresh();
}

void TPreviewBoxEx3::UpdateVisibility()
{
    const bool two = !g_singlePreview;
    m_beforeImage->SetVisible(two);
    m_beforeBevel->SetVisible(two);
    m_beforeLabel->SetVisible(two);
    m_afterLabel->SetVisible(two);
}

// 32 bits per pixel make one pixel one uint32_t, which is how RenderBefore and ShowAfter write the
// scan lines.
void TPreviewBoxEx3::SetBitmapSize(TImage* image, int width, int height)
{
    TBitmap* bitmap = image->GetPicture()->GetBitmap();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(width, height);
}

// Places the controls from the box's size and sizes the bitmaps to match the views. With two views
// a box 640 wide gives vw = 300: "Before" covers 5 to 305, the scroll bar 312 to 328 and "After"
// 336 to 636. The sizes stay at least 1 in a tiny box, so later divisions and bitmaps have
// something to work with. Callers hold the thread's lock, since passes read the view size.
void TPreviewBoxEx3::UpdateLayout()
{
    const int W = GetWidth(), H = GetHeight();
    const bool single = g_singlePreview;
    const int vw = std::max(1, single ? W - 40 : (W - 40) / 2);
    const int vh = std::max(1, H - 50);
    m_viewWidth = vw;
    m_viewHeight = vh;

    m_afterBevel->SetBounds(single ? 3 : vw + 34, 22, vw + 5, vh + 5);
    m_zoomBar->SetBounds(single ? vw + 18 : vw + 12, 24, 16, vh);
    m_zoomIn->SetBounds(single ? vw - 7 : vw + 1, 0, 21, 21);
    m_zoomOut->SetBounds(single ? vw + 14 : vw + 22, 0, 21, 21);
    m_single->SetBounds(9, vh + 28, 21, 21);
    m_double->SetBounds(30, vh + 28, 21, 21);
    m_mixLabel->SetBounds(single ? 60 : vw + 37, vh + 31, std::max(10, W - (single ? 60 : vw + 37)), 13);
    m_ratioLabel->SetBounds(vw + 12, vh + 31, 40, 13);
    m_afterImage->SetBounds(single ? 11 : vw + 36, 24, vw, vh);
    SetBitmapSize(m_afterImage, vw, vh);
    if (!single)
    {
        m_beforeBevel->SetBounds(3, 22, vw + 5, vh + 5);
        m_beforeImage->SetBounds(5, 24, vw, vh);
        SetBitmapSize(m_beforeImage, vw, vh);
        m_beforeLabel->SetAutoSize(true);
        m_afterLabel->SetAutoSize(true);
        m_beforeLabel->SetTop(6);
        m_afterLabel->SetTop(6);
        m_beforeLabel->SetLeft(W / 4 - m_beforeLabel->GetWidth() / 2);
        m_afterLabel->SetLeft(W * 3 / 4 - m_afterLabel->GetWidth() / 2);
    }
    // The resized bitmap has no valid view until the next pass is shown, so it gets the panel's
    // colour meanwhile.
    TCanvas* canvas = m_afterImage->GetPicture()->GetBitmap()->GetCanvas();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(TRect(0, 0, vw, vh));
    m_afterImage->Invalidate();
}

// Called with the thread's lock held.
void TPreviewBoxEx3::UpdateZoom()
{
    SetZoom(m_zoomBar->GetPosition());
    const double s = ScaleOf(m_zoom);
    const int sourceWidth = m_source ? m_source->GetWidth() : 0;
    const int sourceHeight = m_source ? m_source->GetHeight() : 0;
    // The offset is the centre in display pixels less half the view. With centre 400, two source
    // pixels per display pixel and a view of 300, that is 200 - 150 = 50.
    m_offsetX = int(std::trunc((m_centreX * 2 / s - m_viewWidth) * 0.5));
    m_offsetY = int(std::trunc((m_centreY * 2 / s - m_viewHeight) * 0.5));
    // A source narrower than the view is centred; otherwise the view stays on the source.
    const int cx = int(std::trunc(m_viewWidth - sourceWidth / s));
    const int cy = int(std::trunc(m_viewHeight - sourceHeight / s));
    if (cx > 0)
        m_offsetX = -int(std::trunc(cx * 0.5));
    else
        m_offsetX = std::clamp(m_offsetX, 0, -cx);
    if (cy > 0)
        m_offsetY = -int(std::trunc(cy * 0.5));
    else
        m_offsetY = std::clamp(m_offsetY, 0, -cy);
    m_ratioLabel->SetCaption(RatioText(m_zoom));
}

void TPreviewBoxEx3::Refresh()
{
    RenderBefore();
    RequestPreview();
}

// Does not wait for the worker, so dragging a parameter stays fluid. The snapshot is taken under
// the lock, when no pass is using the provider's copies.
void TPreviewBoxEx3::RequestPreview()
{
    if (m_closing)
        return;
    // A pass runs: its end takes the parameters and starts one more (see ShowAfter).
    std::unique_lock<std::mutex> lock(m_thread->GetMutex(), std::try_to_lock);
    if (!lock.owns_lock())
    {
        m_snapshotPending = true;
        return;
    }
    m_snapshotPending = false;
    if (m_effectMode && m_provider)
        m_snapshotCopies = std::max(1, m_provider->TakeSnapshots(PassBands()));
    // Released before the signal, since the worker's pass needs this lock.
    lock.unlock();
    m_thread->Signal();
}

void TPreviewBoxEx3::SetPreviewSize(int width, int height)
{
    {
        std::lock_guard<std::mutex> lock(m_thread->GetMutex());
        SetBounds(GetLeft(), GetTop(), width, height);
        UpdateLayout();
        UpdateZoom();
    }
    RenderBefore();
    // Switching off and on restarts the countdown, so a run of resizes leads to one "After" pass
    // after the last of them.
    m_timer->SetEnabled(false);
    m_timer->SetEnabled(true);
}

void TPreviewBoxEx3::ResizeTimerTick()
{
    // A TTimer repeats until it is disabled; this one is to fire once per pause.
    m_timer->SetEnabled(false);
    RequestPreview();
}

void TPreviewBoxEx3::RenderBefore()
{
    if (g_singlePreview || !m_source)
        return;
    const View view{m_viewWidth, m_viewHeight, m_offsetX, m_offsetY, m_zoom};
    TBitmap* bitmap = m_beforeImage->GetPicture()->GetBitmap();
    // The bitmap has to match the view exactly, as RenderView writes view.width pixels in each of
    // view.height rows without checking the bitmap.
    if (bitmap->GetWidth() != view.width || bitmap->GetHeight() != view.height || view.height == 0)
        return;
    auto* first = static_cast<uint32_t*>(bitmap->GetScanLine(0));
    // The distance between scan lines is measured, in pixels, and is negative for a bitmap stored
    // bottom-up. A single row has no second line to measure, so the width stands in.
    const int stride =
        view.height > 1 ? int(static_cast<uint32_t*>(bitmap->GetScanLine(1)) - first) : view.width;
    RenderView(view, m_source, false, first, stride, 0, view.height, 0);
    m_beforeImage->Invalidate();
}

bool TPreviewBoxEx3::RenderAfterPass()
{
    if (!m_destination)
        return false;
    const View view{m_viewWidth, m_viewHeight, m_offsetX, m_offsetY, m_zoom};
    m_afterPixels.resize(size_t(view.width) * size_t(view.height));
    m_afterWidth = view.width;
    m_afterHeight = view.height;
    const bool render = m_effectMode && m_provider;
    // The view may have changed since the snapshot. Taking the smaller number keeps bands off
    // copies that did not take the last parameters.
    const int bands = render ? std::min(m_snapshotCopies, PassBands()) : 1;
    m_lastPassBands = bands;
    uint32_t* out = m_afterPixels.data();
    if (bands == 1)
    {
        RenderView(view, m_destination, render, out, view.width, 0, view.height, 0);
        return true;
    }
    // Each band renders its own source rows on its own copy of the effect, and writes its own
    // destination and view rows: the bands share nothing they write.
    const std::vector<int> starts = BandStarts(view, bands);
    // Band k uses copy k and draws view rows starts[k] up to, but not including, starts[k + 1].
    WorkerPool::Shared().Run(size_t(bands),
                             [&](size_t band, unsigned) {
                                 RenderView(view, m_destination, true, out, view.width, starts[band],
                                            starts[band + 1], int(band));
                             });
    return true;
}

void TPreviewBoxEx3::SetBandLimit(int bands)
{
    std::lock_guard<std::mutex> lock(m_thread->GetMutex());
    // A negative limit counts as 0, which PassBands reads as one band per pool thread.
    m_bandLimit = std::max(0, bands);
}

// Called with the thread's lock held.
int TPreviewBoxEx3::PassBands() const
{
    if (!m_effectMode || !m_provider || !m_destination || m_viewHeight <= 0)
        return 1;
    const int limit = m_bandLimit > 0 ? m_bandLimit : int(WorkerPool::Shared().GetThreadCount());
    // The source rows and columns the view shows.
    const int64_t step = StepOf(m_zoom);
    const int mapWidth = m_destination->GetWidth(), mapHeight = m_destination->GetHeight();
    const int top = std::max(0, int((int64_t(m_offsetY) * step) >> 16));
    const int bottom = std::min(mapHeight, int((int64_t(m_offsetY + m_viewHeight - 1) * step) >> 16) + 1);
    const int left = std::max(0, int((int64_t(m_offsetX) * step) >> 16));
    const int right = std::min(mapWidth, int((int64_t(m_offsetX + m_viewWidth - 1) * step) >> 16) + 1);
    if (bottom <= top || right <= left)
        return 1;
    // When the view is reduced, the source rows between the shown ones are skipped, so the work is
    // at most one source row per view row. At three to one, 500 view rows span 1498 source rows
    // but render 500.
    const int rows = std::min(bottom - top, m_viewHeight);
    // For example 800 rows of 1000 columns hold 800000 pixels, enough for 12 bands of 65536; a
    // limit of 8 makes that 8. Less than one band's worth still gives 1.
    const int64_t byWork = int64_t(rows) * (right - left) / kBandPixels;
    return int(std::clamp<int64_t>(std::min<int64_t>(byWork, rows), 1, limit));
}

std::vector<int> TPreviewBoxEx3::BandStarts(const View& view, int bands) const
{
    const int64_t step = StepOf(view.zoom);
    auto sourceRow = [&](int i) { return int((int64_t(view.offsetY + i) * step) >> 16); };
    std::vector<int> starts(size_t(bands) + 1, view.height);
    starts[0] = 0;
    for (int k = 1; k < bands; ++k)
    {
        // Magnified, several view rows show one source row: they all go to the band that renders it.
        int i = std::max(int(int64_t(k) * view.height / bands), starts[size_t(k) - 1]);
        while (i > 0 && i < view.height && sourceRow(i) == sourceRow(i - 1))
            ++i;
        starts[size_t(k)] = i;
    }
    return starts;
}

void TPreviewBoxEx3::ShowAfter()
{
    if (m_closing)
        return;
    {
        // A further pass runs already and will post its own view.
        std::unique_lock<std::mutex> lock(m_thread->GetMutex(), std::try_to_lock);
        if (!lock.owns_lock())
            return;
        TBitmap* bitmap = m_afterImage->GetPicture()->GetBitmap();
        // A pass finished before a resize has the old size and no longer fits the bitmap, so its
        // view is dropped.
        if (bitmap->GetWidth() == m_afterWidth && bitmap->GetHeight() == m_afterHeight &&
            m_afterPixels.size() == size_t(m_afterWidth) * size_t(m_afterHeight))
        {
            for (int y = 0; y < m_afterHeight; ++y)
                std::memcpy(bitmap->GetScanLine(y), m_afterPixels.data() + size_t(y) * size_t(m_afterWidth),
                            size_t(m_afterWidth) * 4);
            ++m_shown;
        }
    }
    m_afterImage->Invalidate();
    // The lock is released by now, so RequestPreview can take it, snapshot the newest parameters
    // and start the one further pass.
    if (m_snapshotPending)
        RequestPreview();
}

void TPreviewBoxEx3::RenderView(const View& view, const PixMapARGB32* map, bool render, uint32_t* out,
                                int stride, int first, int end, int copy)
{
    // Display pixel j shows source column ((offset + j) * step) >> 16: the same as stepping from the
    // offset's column when a source pixel covers whole display pixels, and no half-pixel shift
    // when magnified.
    const int64_t step = StepOf(view.zoom);
    const int columnOrigin = int((int64_t(view.offsetX) * step) >> 16);
    const int mapWidth = map->GetWidth(), mapHeight = map->GetHeight();
    const uint32_t* bits = reinterpret_cast<const uint32_t*>(map->GetBits());
    const unsigned char* red = m_gamma.data();
    const unsigned char* green = red + 256;
    const unsigned char* blue = red + 512;
    const GRect mapRect(0, 0, mapWidth, mapHeight);
    int lastRendered = INT32_MIN;
    for (int i = first; i < end; ++i)
    {
        const int e = int((int64_t(view.offsetY + i) * step) >> 16);
        // Magnified, neighbouring view rows share a source row, which is rendered once, at the
        // first of them. The start value of lastRendered matches no real row.
        if (render && e != lastRendered)
        {
            lastRendered = e;
            const int right = int((int64_t(view.offsetX + view.width - 1) * step) >> 16) + 1;
            // Trimmed to the map, since a centred source leaves view rows and columns that lie
            // outside it.
            const GRect rect = GRect(columnOrigin, e, right, e + 1).Intersect(mapRect);
            if (rect.right > rect.left && rect.bottom > rect.top)
            {
                // The order matters: the effect's output goes into the destination row, Compose
                // mixes it there with the source, and the loop below reads the finished row.
                m_provider->ApplyCopy(copy, rect, m_destination, m_source, m_mask);
                m_destination->Compose(*m_source, *m_destination, m_mask, m_transparency,
                                       static_cast<signed char>(m_mixOp), rect.left, rect.top, rect.right,
                                       rect.bottom);
            }
        }
        uint32_t* row = out + size_t(i) * size_t(stride);
        const bool rowInside = e >= 0 && e < mapHeight;
        const uint32_t* source = rowInside ? bits + size_t(e) * size_t(mapWidth) : nullptr;
        for (int j = 0; j < view.width; ++j)
        {
            // 16-pixel squares behind transparent pixels and around the source.
            const int checker = ((j >> 4) + (i >> 4)) & 1 ? 255 : 204;
            const int c = int((int64_t(view.offsetX + j) * step) >> 16);
            if (!rowInside || c < 0 || c >= mapWidth)
            {
                row[j] = uint32_t(checker) * 0x010101u;
                continue;
            }
            const uint32_t p = source[c];
            // Widens alpha 255 to 256, so that the shift by 8 gives an opaque pixel its exact
            // colour. With alpha 128, t is 128, and red 100 over a square of 204 becomes 204 - 52
            // = 152.
            const int t = int(p >> 24) * 256 / 255;
            const int r = checker + (((red[p >> 16 & 0xFF] - checker) * t) >> 8);
            const int g = checker + (((green[p >> 8 & 0xFF] - checker) * t) >> 8);
            const int b = checker + (((blue[p & 0xFF] - checker) * t) >> 8);
            row[j] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
}

void TPreviewBoxEx3::ZoomBy(int delta)
{
    const int position = m_zoomBar->GetPosition() + delta;
    // A step past either end stops here, before it waits for the lock or starts a pass.
    if (position < kMinZoom || position > kMaxZoom)
        return;
    {
        std::lock_guard<std::mutex> lock(m_thread->GetMutex());
        m_zoomBar->SetPosition(position);
        UpdateZoom();
    }
    Refresh();
}

void TPreviewBoxEx3::ViewButtonClick(bool single)
{
    // A click on the view already in use changes nothing and costs no pass.
    if (g_singlePreview == single)
        return;
    g_singlePreview = single;
    {
        std::lock_guard<std::mutex> lock(m_thread->GetMutex());
        UpdateVisibility();
        UpdateLayout();
        // UpdateZoom reads the bar, so this keeps the current zoom through the change of layout;
        // the offsets are then worked out anew from the centre for the new view width.
        m_zoomBar->SetPosition(m_zoom);
        UpdateZoom();
    }
    Refresh();
}

void TPreviewBoxEx3::ImageMouseMove(TShiftState shift, int x, int y)
{
    if (!shift.Contains(ssLeft))
        return;
    // The first move of a drag just sets the point later moves are measured from.
    if (!m_lastMouse || !m_source)
    {
        m_lastMouse = TPoint(x, y);
        return;
    }
    const double s = ScaleOf(m_zoom);
    // The largest offset that keeps the view on the source, in display pixels, as in UpdateZoom.
    // It is negative when the source is smaller than the view, and then pan leaves the centred
    // offset alone.
    const int kx = int(std::trunc((m_source->GetWidth() - m_viewWidth * s) / s));
    const int ky = int(std::trunc((m_source->GetHeight() - m_viewHeight * s) / s));
    const int lx = m_lastMouse->x, ly = m_lastMouse->y;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_thread->GetMutex());
        auto pan = [&](int last, int now, int limit, int& offset, double& centre)
        {
            // The picture follows the mouse, so moving right lowers the offset: from 50, a drag
            // from x = 100 to 130 gives 20. A drag past an edge stops at 0 or at the limit.
            const int n = last + offset - now;
            if (n >= 0)
            {
                if (n <= limit)
                {
                    changed |= offset != n;
                    offset = n;
                    // The centre is kept in source pixels, hence the scale; a later zoom then
                    // stays around the place panned to.
                    centre += (last - now) * s;
                }
                else if (offset < limit)
                {
                    offset = limit;
                    changed = true;
                }
            }
            else if (offset > 0)
            {
                offset = 0;
                changed = true;
            }
        };
        pan(lx, x, kx, m_offsetX, m_centreX);
        pan(ly, y, ky, m_offsetY, m_centreY);
    }
    if (changed)
        Refresh();
    // Taken even when an edge stopped the pan, so the view moves as soon as the mouse turns back.
    m_lastMouse = TPoint(x, y);
}
