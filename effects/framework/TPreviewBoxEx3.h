// The zoomable before/after preview: a region of a source map as it is ("Before") and as an
// effect makes it ("After"), at 31 zoom steps, panned with the mouse. The "After" view is
// rendered by the box's own worker thread into a buffer of its own, its rows spread in bands over
// the shared worker pool; the user-interface thread copies the finished view into the image.
// Everything else runs on the user-interface thread.
#pragma once
#include "GRect.h"
#include "TCustomPanel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class EffectCallbackProvider;
class EffectEnv;
class PixChannel;
class PixMapARGB32;
class TBevel;
class TImage;
class TLabel;
class TScrollBar;
class TSpeedButton;
class TTimer;
class TPreviewBoxEx3Thread;

class TPreviewBoxEx3 : public TCustomPanel
{
  public:
    static constexpr int kMinZoom = 0;
    static constexpr int kMaxZoom = 30;
    // The "After" view is rendered once this long after the last resize.
    static constexpr unsigned kResizeDelayMs = 150;

    explicit TPreviewBoxEx3(TComponent* owner);
    // Waits for a pass that runs; the finished view it posted is dropped.
    ~TPreviewBoxEx3() override;
    AnsiString ClassName() const override { return "TPreviewBoxEx3"; }

    // Effect mode: the "After" view is the provider's render of the source mixed into it by the
    // mix operation (0 to 18), the transparency (percent) and the mask. The region is centred at
    // the start; the box takes the width, height and place given. None of the arguments is owned;
    // they must outlive the box.
    void StartEffectPreview(const GRect& region, PixMapARGB32* source, PixChannel* mask, int transparency,
                            int mixOp, EffectCallbackProvider* provider, int width, int height, int left,
                            int top);
    // Callback mode: the caller renders into the destination and calls RequestPreview.
    void StartCallbackPreview(const GRect& region, PixMapARGB32* source, PixMapARGB32* destination,
                              EffectEnv* env, int width, int height, int left, int top);
    // Renders the "After" view anew. The effect's parameters are taken now; while a pass runs the
    // request waits for its end and then gives one further pass, however many came.
    void RequestPreview();
    // The box's new size (the window was resized): the "After" view follows after a pause.
    void SetPreviewSize(int width, int height);

    int GetZoom() const { return m_zoom; }
    // Clamped to 0 ... 30.
    void SetZoom(int zoom);
    // One view or two, shared by all preview boxes.
    static void SetSinglePreview(bool single);
    static bool GetSinglePreview();

    // Source pixels per display pixel at the zoom index: 15 is 1:1.
    static double ScaleOf(int zoom);
    // The same in 16.16 fixed point, as the views step through the source.
    static int StepOf(int zoom);
    // "1:4", "6:1", ...
    static AnsiString RatioText(int zoom);

    int GetViewWidth() const { return m_viewWidth; }
    int GetViewHeight() const { return m_viewHeight; }
    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }
    TImage* GetAfterImage() const { return m_afterImage; }
    TImage* GetBeforeImage() const { return m_beforeImage; }
    TScrollBar* GetZoomBar() const { return m_zoomBar; }
    TLabel* GetRatioLabel() const { return m_ratioLabel; }
    TLabel* GetMixLabel() const { return m_mixLabel; }
    // The captions above the two views.
    TLabel* GetBeforeLabel() const { return m_beforeLabel; }
    TLabel* GetAfterLabel() const { return m_afterLabel; }
    TSpeedButton* GetZoomInButton() const { return m_zoomIn; }
    TSpeedButton* GetZoomOutButton() const { return m_zoomOut; }
    TSpeedButton* GetSingleButton() const { return m_single; }
    TSpeedButton* GetDoubleButton() const { return m_double; }
    TPreviewBoxEx3Thread* GetThread() const { return m_thread.get(); }
    // "After" views shown so far (copied from a finished pass into the image).
    int GetShownCount() const { return m_shown; }
    // Passes render at most this many row bands at once, each on a copy of the effect of its own;
    // 0 (the start) takes one per thread of the shared worker pool. Small views use fewer.
    void SetBandLimit(int bands);
    int GetBandLimit() const { return m_bandLimit; }
    // The bands the last pass rendered in.
    int GetLastPassBands() const { return m_lastPassBands.load(); }

    // The worker's pass, under the thread's lock: renders the "After" view into the box's buffer;
    // false when there is nothing to render.
    bool RenderAfterPass();
    // On the user-interface thread, posted by the worker once a pass has let go of the lock: the
    // finished view into the image.
    void ShowAfter();

  private:
    // What a view is rendered with, taken under the lock.
    struct View
    {
        int width = 0;
        int height = 0;
        int offsetX = 0;
        int offsetY = 0;
        int zoom = 15;
    };

    void ShowArea(const GRect& region, int width, int height, int left, int top);
    void UpdateVisibility();
    void UpdateLayout();
    void UpdateZoom();
    void Refresh();
    void RenderBefore();
    // Renders the view's rows first ... end - 1 of the map into rows of 0x00RRGGBB; with render,
    // each visible source row is rendered by the provider's copy first.
    void RenderView(const View& view, const PixMapARGB32* map, bool render, uint32_t* out, int stride,
                    int first, int end, int copy);
    // The first view row of each band and the end; different bands render different source rows.
    std::vector<int> BandStarts(const View& view, int bands) const;
    // The bands a pass of the current view renders in, before the provider's copies limit them.
    int PassBands() const;
    void ZoomBy(int delta);
    void ViewButtonClick(bool single);
    void ImageMouseMove(TShiftState shift, int x, int y);
    void ResizeTimerTick();
    void SetBitmapSize(TImage* image, int width, int height);

    TImage* m_afterImage = nullptr;
    TImage* m_beforeImage = nullptr;
    TBevel* m_afterBevel = nullptr;
    TBevel* m_beforeBevel = nullptr;
    TScrollBar* m_zoomBar = nullptr;
    TSpeedButton* m_zoomIn = nullptr;
    TSpeedButton* m_zoomOut = nullptr;
    TSpeedButton* m_single = nullptr;
    TSpeedButton* m_double = nullptr;
    TLabel* m_beforeLabel = nullptr;
    TLabel* m_afterLabel = nullptr;
    TLabel* m_ratioLabel = nullptr;
    TLabel* m_mixLabel = nullptr;
    TTimer* m_timer = nullptr;

    // Written on the user-interface thread under the thread's lock, read by passes under it.
    int m_zoom = 15;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    double m_centreX = 0;
    double m_centreY = 0;
    bool m_effectMode = false;
    PixMapARGB32* m_source = nullptr;
    PixMapARGB32* m_destination = nullptr;
    std::unique_ptr<PixMapARGB32> m_ownDestination;
    PixChannel* m_mask = nullptr;
    int m_transparency = 0;
    int m_mixOp = 0;
    EffectCallbackProvider* m_provider = nullptr;
    int m_bandLimit = 0;
    // The provider's copies that took the last snapshot.
    int m_snapshotCopies = 1;
    // The monitor gamma, copied at the start so that passes never read the program's table.
    std::array<unsigned char, 768> m_gamma{};

    // The pass's result, written by passes and read by ShowAfter, both under the lock.
    std::vector<uint32_t> m_afterPixels;
    int m_afterWidth = 0;
    int m_afterHeight = 0;
    std::atomic<int> m_lastPassBands{0};

    // User-interface thread only.
    std::optional<TPoint> m_lastMouse;
    bool m_snapshotPending = false;
    bool m_closing = false;
    int m_shown = 0;

    std::unique_ptr<TPreviewBoxEx3Thread> m_thread;
};
