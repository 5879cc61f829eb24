// Something a tool draws over the picture in a picture window (a frame, handles, a rubber band): it knows
// its window rectangle and paints itself into the blocks that the view composes.
#pragma once
#include "GRect.h"

#include <vector>

struct BlockContext;
class ToolView;

class OverlayObject
{
  public:
    OverlayObject() = default;
    OverlayObject(const OverlayObject&) = delete;
    OverlayObject& operator=(const OverlayObject&) = delete;
    virtual ~OverlayObject() = default;

    // The rectangle the object covers on its view, in window coordinates.
    virtual GRect GetWindowRect() const = 0;
    // Paints the object into the block's scratch map at the block's origin.
    virtual void Draw(const BlockContext& context) = 0;

    // Draws and remembers where, so that the tool can have that area redrawn when the object moves.
    void DrawInBlock(const BlockContext& context);
    const GRect& GetLastDrawnRect() const { return m_lastDrawn; }

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // The picture window the object belongs to, not owned; none before it is placed.
    ToolView* GetView() const { return m_view; }
    void SetView(ToolView* view) { m_view = view; }

  private:
    bool m_visible = true;
    ToolView* m_view = nullptr;
    GRect m_lastDrawn;
};

// One tool's objects, not owned.
class OverlayObjectVector : public std::vector<OverlayObject*>
{
};

// The lists drawn in a window, in order; not owned.
class OverlayObjectVectors : public std::vector<OverlayObjectVector*>
{
};
