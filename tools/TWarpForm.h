// The "Liquid color" dialog: a resizable form around one warp engine, with the ten brush modes,
// brush size and strength, the allowed directions, a zoomable and scrollable preview in which the
// user draws strokes with the left button (the chosen mode) or the right one (Remove), and undo,
// redo, reset, OK and Cancel. It changes the layer's map only in ApplyWarp.
#pragma once
#include "DialogSkinForm.h"
#include "ProgressListener.h"
#include "StdCtrls.h"
#include "Warp.h"
#include "WarpForm.h"

#include <memory>
#include <vector>

class GTimer;
class GcButton;
class GcButtonGroup;
class PixMapARGB32;
class TGroupBox;
class TLabel;
class TPaintBox;
class TPanel;
class TScrollBar;
class TTrackBar;

class TWarpForm : public DialogSkinForm, public WarpForm
{
  public:
    static constexpr int kDesignedWidth = 703;
    static constexpr int kDesignedHeight = 595;
    static constexpr int kStrokeInterval = 50;

    // The two integers play no part; background: what the preview shows around the picture.
    TWarpForm(TComponent* owner, int unused1, int unused2, const GColor& background);
    ~TWarpForm() override;
    AnsiString ClassName() const override { return "TWarpForm"; }

    // ---- WarpForm
    bool InitWarp(PixMapARGB32* source, GProgressListener* listener) override
    {
        return InitWarp(source, nullptr, listener);
    }
    void HideDialogButtons() override;
    void FitView() override;
    bool ApplyWarp() override;

    // strokes: replayed, kept by the caller; listener: none for the form's own.
    bool InitWarp(PixMapARGB32* source, WarpStrokeVector* strokes, GProgressListener* listener);
    GcSizeConstraints GetMinimumSize() override;

    // ---- Handlers (public so that a docking host and tests can reach them as the controls do)
    void PreviewMouseDown(TMouseButton button, int x, int y);
    void PreviewMouseMove(int x, int y);
    void PreviewMouseUp(TMouseButton button, int x, int y);
    void OnTimer(GTimer* timer);
    void OnZoomIn(GcButton* button = nullptr);
    void OnZoomOut(GcButton* button = nullptr);
    // delta: wheel delta; point: in screen coordinates.
    void OnMouseWheelAt(int delta, const GPoint& screenPoint);
    void ZoomBarChange();
    void SizeBarChange();
    void AmountBarChange();
    void HorzButtonClick(GcButton* button = nullptr);
    void VertButtonClick(GcButton* button = nullptr);
    void ModeButtonClick(GcButton* button);
    void OnHorzScroll(TScrollCode code, int& position);
    void OnVertScroll(TScrollCode code, int& position);
    void OnUndoClick(GcButton* button = nullptr);
    void OnRedoClick(GcButton* button = nullptr);
    void ResetButtonClick(GcButton* button = nullptr);
    void FormResize();

    void SetZoom(double zoom);
    void ZoomAt(double zoom, const GPoint& previewPoint);
    Warp& GetEngine() { return m_warp; }
    int GetMouseState() const { return m_mouseState; }
    const GPoint& GetDesignedSize() const { return m_designedSize; }
    // The preview's pixels as last rendered (top-down rows of the preview's size).
    const uint32_t* GetPreviewBits() const { return m_previewBits.get(); }
    void GetHistoryState(bool* canUndo, bool* canRedo, bool* canReset) const
    {
        m_warp.GetHistoryState(canUndo, canRedo, canReset);
    }

    // ---- Controls
    TGroupBox* Box = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TTrackBar* SizeBar = nullptr;
    TLabel* SizeLabel = nullptr;
    TTrackBar* AmountBar = nullptr;
    TLabel* AmountLabel = nullptr;
    TGroupBox* ViewBox = nullptr;
    TLabel* ZoomLabel = nullptr;
    TTrackBar* ZoomBar = nullptr;
    TGroupBox* PrevBox = nullptr;
    TPaintBox* Preview = nullptr;
    TScrollBar* HorzScrollBar = nullptr;
    TScrollBar* VertScrollBar = nullptr;
    TPanel* Panel1 = nullptr;
    std::unique_ptr<GcButton> HorzButton;
    std::unique_ptr<GcButton> VertButton;
    std::unique_ptr<GcButton> ZoomOutButton;
    std::unique_ptr<GcButton> ZoomInButton;
    std::unique_ptr<GcButton> UndoButton;
    std::unique_ptr<GcButton> RedoButton;
    std::unique_ptr<GcButton> ResetButton;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;
    std::vector<std::unique_ptr<GcButton>> ModeButtons;

  private:
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);
    void ReleaseWarp();
    bool CreatePreviewBitmap();
    void UpdateControls();
    void UpdateViewControls();
    void UpdateHistoryButtons();
    void UpdateCursor();
    void RedrawPreview();
    void RedrawPreviewRect(const GRect& mapRect);
    void InvalidatePreviewRect(const GRect& viewRect);
    GRect PreviewToBox(const GRect& rect) const;
    void PreviewPaint();
    void UndoRedo(bool undo);
    GPoint GetPreviewSize() const;

    Warp m_warp;
    ProgressListener m_progress;
    GColor m_background;
    PixMapARGB32* m_source = nullptr;
    std::unique_ptr<uint32_t[]> m_previewBits;
    GPoint m_previewBitsSize;
    bool m_zoomBarUpdating = false;
    // Without dialog buttons, for docking into the main window.
    bool m_docked = false;
    GPoint m_designedSize;
    int m_mouseState = 0;
    std::unique_ptr<GTimer> m_timer;
    // Deletes itself when its last button leaves it.
    GcButtonGroup* m_modeGroup = nullptr;
};
