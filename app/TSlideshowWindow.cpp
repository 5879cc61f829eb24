/*
 * Shows a list of picture files one after another in a borderless, maximized black window. A timer
 * tick, or a key, picks the next file that loads; the picture is decoded into a second buffer that
 * replaces the shown one only on success, and the window is then repainted. Painting scales by
 * nearest pixel into one small reusable tile and copies it to the window piece by piece.
 * m_nextIndex ties the parts together: it points past the file last tried, not at the one shown.
 * Files and the display options must be set before the window shows, as showing it loads the first
 * picture at once.
 */
#include "TSlideshowWindow.h"

#include "Core.h"
#include "GFileName.h"
#include "GTmpWaitCursor.h"
#include "JPX.h"
#include "LoaderSrv.h"
#include "MonitorGammaTable.h"
#include "TStringList.h"
#include "TTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

constexpr WORD kPageUp = 33;
constexpr WORD kPageDown = 34;
constexpr WORD kEscape = 27;
constexpr WORD kEnter = 13;
constexpr WORD kSpace = 32;
constexpr int kFixedShift = 12;
constexpr double kFixedOne = 1 << kFixedShift;

// A fixed block's handle is its address, so the result serves as a pixel pointer and is released
// with GlobalFree. It is null when memory runs out.
uint32_t* AllocatePixels(uint64_t bytes)
{
    // The system's global memory, zero-filled: the codec bridge replaces such blocks.
    return static_cast<uint32_t*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, SIZE_T(bytes)));
}

} // namespace

TSlideshowWindow::TSlideshowWindow(TComponent* owner) : TForm(owner, 0)
{
    SetName("SlideshowWindow");
    SetBorderStyle(bsNone);
    SetBorderIcons(TBorderIcons());
    SetColor(clBlack);
    SetWindowState(wsMaximized);
    SetDoubleBuffered(true);
    Files = new TStringList();
    m_timer = new TTimer(this);
    // Off until the window shows, so no tick comes while it is being set up.
    m_timer->SetEnabled(false);
    m_timer->SetInterval(2000);
    m_timer->OnTimer = [this](TObject* sender) { TimerTimer(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
    { FormMouseDown(sender, button, shift, x, y); };
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };

    // Zeroed, so the header fields not set below are 0.
    m_tileHeader = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFO)));
    if (m_tileHeader)
    {
        BITMAPINFOHEADER& h = m_tileHeader->bmiHeader;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = kTileSize;
        // Top-down.
        h.biHeight = -kTileSize;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        // The window is made when it shows: the tile's context is one like the screen's.
        HDC screen = GetDC(nullptr);
        m_tileDC = CreateCompatibleDC(screen);
        void* bits = nullptr;
        // The section's pixels can be written directly through bits, which lets FillTile work
        // without GDI calls.
        m_tileBitmap = CreateDIBSection(screen, m_tileHeader, DIB_RGB_COLORS, &bits, nullptr, 0);
        ReleaseDC(nullptr, screen);
        m_tilePixels = static_cast<uint32_t*>(bits);
        if (m_tileDC && m_tileBitmap)
            m_tileOld = SelectObject(m_tileDC, m_tileBitmap);
    }
}

// The timer stops first, so no tick can reach the list and buffers freed below. The handlers are
// cleared because the base class is torn down after these members are gone.
TSlideshowWindow::~TSlideshowWindow()
{
    m_timer->SetEnabled(false);
    OnClose = nullptr;
    OnPaint = nullptr;
    OnShow = nullptr;
    delete Files;
    Files = nullptr;
    FreePixels();
    if (m_tileDC)
    {
        // The tile bitmap must leave the context before it can be deleted, so the original one is
        // selected back.
        if (m_tileOld)
            SelectObject(m_tileDC, m_tileOld);
        DeleteDC(m_tileDC);
    }
    if (m_tileBitmap)
        DeleteObject(m_tileBitmap);
    std::free(m_tileHeader);
}

// The base class fills in the style, so the caption bit is removed after its call.
void TSlideshowWindow::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    params.Style &= ~WS_CAPTION;
}

// Clears both pointers, so calling it again does nothing.
void TSlideshowWindow::FreePixels()
{
    if (m_pixels)
        GlobalFree(m_pixels);
    m_pixels = nullptr;
    if (m_nextPixels)
        GlobalFree(m_nextPixels);
    m_nextPixels = nullptr;
}

// ---- Showing

void TSlideshowWindow::FormShow(TObject*)
{
    // At least 1 ms, since an interval of 0 would keep the timer from firing.
    m_timer->SetInterval(unsigned(std::max(Interval, 1)));
    m_timer->SetEnabled(true);
    // Loads the first picture now instead of after a whole interval.
    TimerTimer(m_timer);
}

void TSlideshowWindow::FormClose(TObject*, TCloseAction&)
{
    m_timer->SetEnabled(false);
}

// Counts four bytes per pixel. A 65536 x 65536 picture needs 2^34 bytes, which 32-bit arithmetic
// would turn into 0.
bool TSlideshowWindow::FitsInMemory(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // In 64 bits: a forged header must not wrap the size around to a small block.
    return uint64_t(width) * uint64_t(height) * 4 <= kMaxPictureBytes;
}

// Reads in two passes: the header gives the size, then the pixels are decoded into a block of that
// size. Everything goes into the m_next members until it has succeeded, so after a false return
// the current picture is still whole and can be painted.
bool TSlideshowWindow::LoadPicture(const AnsiString& path)
{
    LoaderService* loader = m_loader ? m_loader : Core::GetLoaderSrv();
    const GFileName name(path.c_str());
    if (!loader || !name.FileExists())
        return false;
    m_nextInfo.Clear();
    if (!loader->ReadImageInfo(name, m_nextInfo, false, GPoint(0, 0), nullptr) ||
        !FitsInMemory(m_nextInfo.width, m_nextInfo.height))
        return false;
    const GPoint size(m_nextInfo.width, m_nextInfo.height);
    m_nextPixels = AllocatePixels(uint64_t(size.x) * uint64_t(size.y) * 4);
    if (!m_nextPixels)
        return false;
    // A slow file must not queue ticks.
    m_timer->SetEnabled(false);
    const bool decoded =
        loader->ReadImageInfo(name, m_nextInfo, true, size, reinterpret_cast<unsigned char*>(m_nextPixels));
    // Switched on whether or not decoding worked. The interval starts anew here, so decoding time
    // isn't taken from the picture's showing time.
    m_timer->SetEnabled(true);
    // A file whose header reads but whose pixels do not is passed over, not shown black.
    if (!decoded)
    {
        GlobalFree(m_nextPixels);
        m_nextPixels = nullptr;
        return false;
    }
    // The block was laid out for the size of the first pass, so that size is kept, whatever the
    // second pass wrote into the info.
    m_nextInfo.width = size.x;
    m_nextInfo.height = size.y;
    // Applies to the program's own loader type with the option on; another loader set in m_loader
    // skips this step.
    if (auto* service = dynamic_cast<LoaderSrv*>(loader); service && service->GetSettings().applyJPX)
    {
        GPoint jpxSize = size;
        auto* bytes = reinterpret_cast<unsigned char*>(m_nextPixels);
        JPX(name, *service).ApplyToBuffer(jpxSize, bytes);
        // The call may swap the block and change the size, so both are taken back from its
        // arguments.
        m_nextPixels = reinterpret_cast<uint32_t*>(bytes);
        m_nextInfo.width = jpxSize.x;
        m_nextInfo.height = jpxSize.y;
    }
    // The old picture is released only now that its successor is complete.
    if (m_pixels)
        GlobalFree(m_pixels);
    m_pixels = m_nextPixels;
    m_nextPixels = nullptr;
    m_currentInfo = m_nextInfo;
    return true;
}

void TSlideshowWindow::TimerTimer(TObject*)
{
    const int count = Files ? Files->GetCount() : 0;
    if (count == 0)
        return;
    // Checked at the start of a tick, so the last picture stays for its full interval before the
    // window closes or the list begins again.
    if (m_nextIndex >= count)
    {
        if (!Loop)
        {
            Close();
            return;
        }
        m_nextIndex = 0;
    }
    // Marks where the search began. With three files, Loop on and a start at 2, the order tried is
    // 2, 0, 1; the index is then 2 again and the search ends, instead of circling forever over
    // unreadable files.
    const int start = m_nextIndex;
    GTmpWaitCursor wait;
    while (true)
    {
        const AnsiString path = Files->GetStrings(m_nextIndex);
        ++m_nextIndex;
        if (LoadPicture(path))
        {
            if (HandleAllocated())
            {
                // Erasing paints the black background, which clears what a larger previous picture
                // left around the new one. UpdateWindow paints at once instead of waiting for the
                // message queue.
                InvalidateRect(GetHandle(), nullptr, TRUE);
                UpdateWindow(GetHandle());
            }
            return;
        }
        if (m_nextIndex >= count)
        {
            if (!Loop)
            {
                Close();
                return;
            }
            m_nextIndex = 0;
        }
        // Every file was tried.
        if (m_nextIndex == start)
            return;
    }
}

// The index is already one past the picture shown, so going back means minus two. With five files
// and picture 3 showing, nextIndex is 4 and the result 2. With picture 0 showing it is 1, and the
// result wraps to 4. The final max covers lists of no or one file.
int TSlideshowWindow::StepBackIndex(int nextIndex, int count)
{
    int index;
    if (nextIndex >= 2)
        index = nextIndex - 2;
    else if (nextIndex == 0)
        index = count - 2;
    else
        index = count - 1;
    return std::max(index, 0);
}

void TSlideshowWindow::FormKeyDown(TObject*, WORD& key, TShiftState)
{
    switch (key)
    {
    case kPageUp:
        m_timer->SetEnabled(false);
        // Only moves the index; TimerTimer then loads from there as on a tick.
        m_nextIndex = StepBackIndex(m_nextIndex, Files ? Files->GetCount() : 0);
        TimerTimer(m_timer);
        m_timer->SetEnabled(true);
        break;
    case kPageDown:
        m_timer->SetEnabled(false);
        TimerTimer(m_timer);
        m_timer->SetEnabled(true);
        break;
    case kEscape:
    case kEnter:
    case kSpace:
        Close();
        break;
    default:
        break;
    }
}

void TSlideshowWindow::FormMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    Close();
}

// ---- Painting

GRect TSlideshowWindow::DisplayRect(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                                    int32_t flags)
{
    // An empty picture counts as 1 x 1, which avoids dividing by zero.
    const int w = std::max(pictureWidth, 1);
    const int h = std::max(pictureHeight, 1);
    const double sx = double(windowWidth) / w;
    const double sy = double(windowHeight) / h;
    double scale = 1;
    // One side too large is enough to shrink, but both must be smaller than the window to enlarge.
    // A 3840 x 1080 picture in a 1920 x 1080 window gets 0.5 and becomes 1920 x 540. Without the
    // matching flag the scale stays 1.
    if ((sx < 1 || sy < 1) && (flags & kShrink))
        scale = std::min(sx, sy);
    else if (sx > 1 && sy > 1 && (flags & kEnlarge))
        scale = std::min({sx, sy, kMaxEnlargement});
    const int displayWidth = int(std::trunc(w * scale));
    const int displayHeight = int(std::trunc(h * scale));
    GRect r;
    // Centred; a picture wider than the window gets a negative left, so its middle is what shows.
    r.left = (windowWidth - displayWidth) / 2;
    r.top = (windowHeight - displayHeight) / 2;
    // A side scaled down to 0 still gets one pixel, so FillTile never divides by a zero width or
    // height. A 10000 x 1 picture in a 1920-wide window is an example.
    r.right = r.left + displayWidth + (displayWidth == 0 ? 1 : 0);
    r.bottom = r.top + displayHeight + (displayHeight == 0 ? 1 : 0);
    return r;
}

void TSlideshowWindow::FillTile(const GRect& display, int x, int y, int w, int h)
{
    const int pw = std::max(m_currentInfo.width, 1);
    const int ph = std::max(m_currentInfo.height, 1);
    // 12-bit fixed point; in floating point, as the display is smaller than the picture when it
    // shrinks.
    const int64_t stepX = int64_t(kFixedOne / (double(display.GetWidth()) / pw));
    const int64_t stepY = int64_t(kFixedOne / (double(display.GetHeight()) / ph));
    // Measured from the picture's corner, not the tile's, so neighbouring tiles continue the same
    // sampling without seams.
    const int64_t ox = int64_t(x - display.left) * stepX;
    const int64_t oy = int64_t(y - display.top) * stepY;
    int columns[kTileSize];
    for (int k = 0; k < kTileSize; ++k)
    {
        // Half a step is added to sample at the window pixel's centre: with a step of 8192,
        // columns 0 and 1 read picture columns 1 and 3. Columns are the same for all rows, so they
        // are worked out once; -1 marks a black one.
        const int64_t sx = (ox + stepX / 2 + k * stepX) >> kFixedShift;
        columns[k] = k < w && sx >= 0 && sx < m_currentInfo.width ? int(sx) : -1;
    }
    const unsigned char* gamma = MonitorGammaTable.data();
    for (int j = 0; j < kTileSize; ++j)
    {
        uint32_t* out = m_tilePixels + size_t(j) * kTileSize;
        const int64_t sy = (oy + stepY / 2 + j * stepY) >> kFixedShift;
        // Rows beyond the picture, or all rows while no picture is loaded, are black.
        if (!m_pixels || j >= h || sy < 0 || sy >= m_currentInfo.height)
        {
            std::fill_n(out, kTileSize, 0u);
            continue;
        }
        const uint32_t* row = m_pixels + size_t(sy) * size_t(m_currentInfo.width);
        for (int k = 0; k < kTileSize; ++k)
        {
            if (columns[k] < 0)
            {
                out[k] = 0;
                continue;
            }
            // Blue, green, red; the alpha byte is dropped.
            const uint32_t p = row[columns[k]];
            // The table holds 256 entries each for red, green and blue, in that order, while blue
            // is the lowest byte of a pixel; hence 512 for the low byte.
            out[k] = uint32_t(gamma[512 + (p & 0xFF)]) | uint32_t(gamma[256 + ((p >> 8) & 0xFF)]) << 8 |
                     uint32_t(gamma[(p >> 16) & 0xFF]) << 16;
        }
    }
}

void TSlideshowWindow::FormPaint(TObject*)
{
    HDC dc = GetCanvas()->GetHandle();
    if (!dc || !m_tileDC || !m_tilePixels)
        return;
    const int windowWidth = GetClientWidth();
    const int windowHeight = GetClientHeight();
    const GRect display =
        DisplayRect(windowWidth, windowHeight, m_currentInfo.width, m_currentInfo.height, DisplayFlags);
    RECT clipBox{};
    GetClipBox(dc, &clipBox);
    // Limits the work to the part that needs repainting and is covered by the picture; the rest
    // keeps the form's background.
    const GRect area = GRect(clipBox.left, clipBox.top, clipBox.right, clipBox.bottom).Intersect(display);
    if (area.IsEmpty() || area.right <= area.left || area.bottom <= area.top)
        return;
    // The grid starts at the area's corner, so tiles may begin anywhere in the picture; FillTile
    // allows that, as it takes window coordinates.
    for (int y = area.top; y < area.bottom; y += kTileSize)
        for (int x = area.left; x < area.right; x += kTileSize)
        {
            // No farther than the picture's right and bottom edges.
            const int w = std::min(kTileSize, display.right - x);
            const int h = std::min(kTileSize, display.bottom - y);
            FillTile(display, x, y, w, h);
            GdiFlush();
            BitBlt(dc, x, y, w, h, m_tileDC, 0, 0, SRCCOPY);
        }
}
