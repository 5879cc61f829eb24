// Something a tool draws over the picture in a picture window (a rubber band, a line, a path, the
// brush outline): it knows the window area it covers and inverts the pixels it covers in the blocks
// the view renders, so it needs no colour and no saved background. It never changes the picture.
#pragma once
#include "GRect.h"
#include "OverlayDrawContext.h"

#include <vector>

class OverlayView;

class OverlayObject
{
  public:
    // Answers the main window's active picture window, or none.
    using ActiveViewHook = OverlayView* (*)();

    OverlayObject() = default;
    OverlayObject(const OverlayObject&) = delete;
    OverlayObject& operator=(const OverlayObject&) = delete;
    virtual ~OverlayObject() = default;

    // The window area the object covers when drawn, in the coordinates of its view.
    virtual GRect GetBounds() const = 0;
    // Inverts the object's pixels in the context's block.
    virtual void Draw(const OverlayDrawContext& context) = 0;

    // The window the object is attached to; otherwise the active picture window, or none.
    OverlayView* GetView() const;
    // By the picture window when it attaches or detaches the object.
    void SetView(OverlayView* view) { m_view = view; }
    // The program's answer for objects without a window of their own.
    static void SetActiveViewHook(ActiveViewHook hook);

    bool IsVisible() const { return m_visible; }
    // Showing and hiding repaint the object's current bounds; nothing when unchanged.
    void SetVisible(bool visible);
    // Shows the object and repaints the union of where it was and where it is now; with
    // onlyIfChanged nothing happens for a visible object whose bounds stayed. Every geometry
    // setter ends with it.
    void Update(bool onlyIfChanged);
    // Draws into the block and remembers the bounds of that time.
    void Render(const OverlayDrawContext& context);
    // The bounds at the last update or drawing, window coordinates.
    const GRect& GetLastBounds() const { return m_lastBounds; }

  private:
    bool m_visible = false;
    OverlayView* m_view = nullptr;
    GRect m_lastBounds;
};

// One owner's objects, not owned.
class OverlayObjectVector : public std::vector<OverlayObject*>
{
  public:
    // Takes every entry of the object out; false when it held none.
    bool Remove(OverlayObject* object);
};

// The lists drawn in a window, in order; not owned.
class OverlayObjectVectors : public std::vector<OverlayObjectVector*>
{
};
