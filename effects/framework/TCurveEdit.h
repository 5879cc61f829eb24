// The control on which the user edits one tone curve at a time: drawn freehand into its table, or
// as control points joined by a spline or by straight lines, over a grid and a histogram. The
// curve belongs to its effect; the control only points at it.
#pragma once
#include "TCustomControl.h"
#include "windows.h"

class CurveChannel;

class TCurveEdit : public TCustomControl
{
  public:
    enum : int
    {
        ModeFreehand = 0,
        ModeSpline = 1,
        ModeLinear = 2,
    };
    // Points the editor adds at most.
    static constexpr int kMaxPoints = 20;

    explicit TCurveEdit(TComponent* owner);
    ~TCurveEdit() override;
    AnsiString ClassName() const override { return "TCurveEdit"; }

    // Edits the channel and applies the current mode to it (SetMode).
    void SetChannel(CurveChannel* channel);
    // Edits the channel in the mode as it stands, recomputing nothing: for showing stored curves,
    // whose freehand tables a recompute from the points would lose.
    void ShowChannel(CurveChannel* channel, int mode);
    // Freehand puts back the channel's kept first entry; the other modes recompute the table from
    // the points, except a table stored without its points, which stands until a point is
    // edited. Nothing without a channel.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    CurveChannel* GetChannel() const { return m_channel; }
    int GetSelectedPoint() const { return m_selected; }

    // Curve coordinates (level across, output upward) of a client position.
    POINT CurvePointAt(int x, int y) const;

    // Red, green and blue counts drawn behind the curve; the owner fills them.
    int Histograms[3][256] = {};
    TColor CurveColor = clBlack;
    // After every press and every move with the button held.
    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

  private:
    static bool IsNear(POINT a, POINT b);
    bool IsNearAnyPoint(POINT p) const;
    void SelectPointAt(POINT p);
    void AddPoint(POINT p);
    void ValidatePoint(int index);
    void ReinsertDraggedPoint(POINT p);
    void UpdateCursor(POINT p);
    void DrawLine(POINT from, POINT to);
    void MovePoint(POINT p);
    void Press(int x, int y);
    void MoveTo(int x, int y, bool leftHeld);
    void Release();

    CurveChannel* m_channel = nullptr;
    int m_mode = ModeFreehand;
    bool m_dragging = false;
    int m_dragIndex = -1;
    POINT m_last{-1, -1};
    int m_selected = 0;
};
