// The lasso's outline while the user draws it ("Lasso mask"): the points fixed so far, the segment
// being drawn (a rubber band, a freehand trail or a path along the picture's edges) and one anchor
// per fixed segment, so that segments can be taken back one at a time. Committed, the closed
// outline becomes an undoable selection change in the combine mode of the driving tool's panel.
#pragma once
#include "GPolygon.h"
#include "GVector.h"
#include "LassoPathSearch.h"
#include "ToolModalSession.h"

#include <memory>

class LassoSessionHost;

class LassoToolModalSession : public ToolModalSession
{
  public:
    enum : unsigned char
    {
        ModePolygon = 0, // straight and freehand segments
        ModeEdge = 1     // segments along the picture's edges
    };

    // The host is not owned; the search is.
    LassoToolModalSession(BV::Picture* picture, LassoSessionHost* host,
                          std::unique_ptr<LassoPathSearch> search);
    ~LassoToolModalSession() override;

    unsigned char GetType() const override { return TypeLassoToolModal; }
    // The window captures the mouse; true.
    bool Start() override;
    // Closes the outline when committing and gives the selection change; none when cancelling.
    PictureAction* Finish(bool commit, bool undoable) override;

    // Called once after the session was pushed, with the first press.
    void Begin(const GPoint& point, unsigned char mode);
    // A press: near the first point it closes the outline (the session ends with commit);
    // elsewhere it fixes the segment being drawn.
    void Click(const GPoint& point);
    // Motion: the rubber band or the edge path follows; freehand adds the point to the trail.
    void Move(const GPoint& point, bool freehand);
    // A release: fixes the segment and starts the next one at the point.
    void AddAnchor(const GPoint& point);
    // While the user is idle, the edge search goes on.
    void ExtendPath();
    // Backspace or Delete: takes back the last fixed segment; with only the start left the session
    // ends with cancel.
    void RemoveLastAnchor();
    // A different mode drops the outline: the session ends with cancel.
    void SetMode(unsigned char mode);

    unsigned char GetMode() const { return m_mode; }
    const GPolygon& GetOutline() const { return m_outline; }
    const GPolygon& GetSegment() const { return m_segment; }
    const GVector<unsigned>& GetAnchors() const { return m_anchors; }
    // A press within this many picture pixels of the first point closes the outline.
    static int CloseTolerance(double zoom);

  private:
    void AddSegment(const GPolygon& points);
    void FixSegment();
    void AppendPath(std::unique_ptr<LiveWireResult> result);
    void ClearOverlays();
    void Changed();

    unsigned char m_mode = ModePolygon;
    GVector<unsigned> m_anchors;
    std::unique_ptr<LassoPathSearch> m_search;
    LassoSessionHost* m_host;
    GPolygon m_outline;
    GPolygon m_segment;
};
