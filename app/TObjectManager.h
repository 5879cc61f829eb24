// The small docked window that lists the active picture's layers, topmost first: each row with a
// visibility eye, a thumbnail of that layer alone and its name. A click on a row makes the layer
// current, a click on the eye shows or hides it, and the controls below change the current
// object's mix operation and transparency, each as one undoable step.
#pragma once
#include "GcForm.h"

#include <functional>
#include <memory>
#include <string>

class GcComboBox;
class GcTrackBar;
class PictureView;
class TCanvas;
class TCustomControl;
class TIntEdit;
class TLabel;
class TScrollBar;
class TMainForm;
namespace BV
{
class Picture;
}

class TObjectManager : public GcForm
{
  public:
    static constexpr int kRowHeight = 24;
    static constexpr int kEyeWidth = 18;
    static constexpr int kThumbStrip = 40;

    TObjectManager(GcComponent* owner, TMainForm* main);
    ~TObjectManager() override;

    // Shows the picture's layers (none: an empty list) with its current layer marked.
    void SetPicture(BV::Picture* picture);
    BV::Picture* GetPicture() const;
    // All rows again, from the picture shown.
    void Refresh();
    // Moves the mark to the layer's row and scrolls it into view.
    void SetCurrentLayer(int index);
    int GetCurrentIndex() const { return m_current; }
    // Draws the layer's row again (only its thumbnail with the flag), after a refresh when the
    // number of layers changed.
    void LayerChanged(int index, bool thumbnailOnly);
    // Makes the layer current here and in the picture.
    void SelectLayer(int index);

    // The size of every layer's thumbnail for a picture of the size: 32 wide for wide pictures,
    // else 20 high, each side at least 1.
    static GPoint ThumbnailSize(int width, int height);
    // The name as drawn in the room: whole when it fits (or the room is 0 or less), else the
    // longest beginning of whole UTF-8 characters that fits with "..." after it.
    static std::string FitName(const std::string& name, int room,
                               const std::function<int(const std::string&)>& measure);

    int GetRowCount() const { return m_rows; }
    int GetTopRow() const { return m_topRow; }
    // The layer shown in the row; the top row is the topmost layer.
    int LayerOfRow(int row) const;
    int RowOfLayer(int index) const;
    // The grid's client rectangle of a cell (column 0 the eye, 1 thumbnail and name).
    TRect CellRect(int column, int row) const;

    // The grid's mouse, in its client coordinates (button 0 left, 1 right).
    void GridMouseDown(int button, int x, int y);
    // Draws the grid onto the canvas.
    void PaintGrid(TCanvas& canvas);
    // The controls below the grid follow the current layer.
    void UpdateControls();
    void ModeBoxChange(GcComboBox* box);
    void TransEditChange();
    void TransBarChange(GcTrackBar* bar, bool dragging);

    void DoLayout() override;

    TCustomControl* ObjectGrid = nullptr;
    // Beside the grid while not all rows fit.
    TScrollBar* GridScroll = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TIntEdit* TransEdit = nullptr;
    std::unique_ptr<GcComboBox> ModeBox;
    std::unique_ptr<GcTrackBar> TransBar;

  private:
    void FormSize();
    void ScrollIntoView(int row);
    // Scrolls so that the row is the top one, kept within the rows.
    void SetTopRow(int row);
    int VisibleRows() const;
    // Shows the scroll bar exactly when not all rows fit, and sets its range.
    void UpdateScrollBar();
    void InvalidateRow(int row);
    void DrawRow(TCanvas& canvas, int row, const TRect& clip);
    void DrawEye(TCanvas& canvas, const TRect& cell, bool visible);
    bool RowFullyVisible(int row) const;

    TMainForm* m_main;
    BV::Picture* m_picture = nullptr;
    int m_current = -1;
    int m_rows = 0;
    int m_topRow = 0;
    int m_dragStart = -1;
    std::unique_ptr<PictureView> m_view;
};
