// The slideshow: a black, maximised window without caption that shows picture files one after
// another on a timer. Each file is decoded straight into a block of 32-bit pixels at its own size
// and painted scaled to the window in tiles of 128 x 128. Page Up and Page Down step back and on;
// Escape, Enter, the space bar and any mouse button end it.
#pragma once
#include "GRect.h"
#include "TForm.h"
#include "Thumbnail.h"

#include "windows.h"

#include <cstdint>

class LoaderService;
class TStringList;
class TTimer;

class TSlideshowWindow : public TForm
{
  public:
    // The display flags.
    enum : int32_t
    {
        kShrink = 1,  // pictures larger than the window shrink to fit
        kEnlarge = 2, // pictures smaller than the window grow to fit, at most 16 times
    };
    static constexpr int kTileSize = 128;
    static constexpr double kMaxEnlargement = 16;
    // Larger pictures are skipped: their pixels are not allocated.
    static constexpr uint64_t kMaxPictureBytes = uint64_t(1) << 30;

    explicit TSlideshowWindow(TComponent* owner);
    ~TSlideshowWindow() override;
    AnsiString ClassName() const override { return "TSlideshowWindow"; }

    // Filled by the creator before the window shows.
    TStringList* Files = nullptr;
    int32_t DisplayFlags = kShrink;
    // Milliseconds.
    int32_t Interval = 2000;
    bool Loop = true;

    void FormClose(TObject* sender, TCloseAction& action);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormPaint(TObject* sender);
    void FormShow(TObject* sender);
    // Shows the next picture that can be read; at the end of the list closes the window or, with
    // loop, starts again from the first.
    void TimerTimer(TObject* sender);

    // The reader of the files; the Core's loader service unless set.
    void SetLoader(LoaderService* loader) { m_loader = loader; }
    TTimer* GetTimer() const { return m_timer; }
    int GetNextIndex() const { return m_nextIndex; }
    // The picture shown and its size (its pixels none before the first).
    const uint32_t* GetPixels() const { return m_pixels; }
    GPoint GetPictureSize() const { return GPoint(m_currentInfo.width, m_currentInfo.height); }

    // Where a w x h picture is shown in a window of W x H with the flags.
    static GRect DisplayRect(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                             int32_t flags);
    // The next index for Page Up: the picture before the one on screen (from the first, the last).
    static int StepBackIndex(int nextIndex, int count);
    // Whether a picture of that size gets its pixels.
    static bool FitsInMemory(int width, int height);

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    // Reads the header and decodes the file into a new block; false (nothing changed) when the file
    // is missing, unreadable, empty, too large or its block cannot be had.
    bool LoadPicture(const AnsiString& path);
    void FreePixels();
    // Fills the tile with the display pixels from (x, y) on, w x h of them.
    void FillTile(const GRect& display, int x, int y, int w, int h);

    LoaderService* m_loader = nullptr;
    int32_t m_nextIndex = 0;
    Thumbnail m_currentInfo;
    uint32_t* m_pixels = nullptr;
    Thumbnail m_nextInfo;
    uint32_t* m_nextPixels = nullptr;
    HBITMAP m_tileBitmap = nullptr;
    uint32_t* m_tilePixels = nullptr;
    BITMAPINFO* m_tileHeader = nullptr;
    HDC m_tileDC = nullptr;
    HGDIOBJ m_tileOld = nullptr;
    TTimer* m_timer = nullptr;
};
