// Something clickable in a skinned form's non-client area: not a window, only a rectangle in
// window coordinates with a look (normal, pressed, mouse over) that the form paints and tracks.
#pragma once
#include "GPoint.h"

#include <cstdint>
#include <functional>

class TCanvas;
class TPopupMenu;

class NcButton
{
  public:
    enum State : uint8_t
    {
        StateNormal = 0,
        StatePressed = 1,
        StateMouseOver = 2
    };
    using Handler = std::function<void(NcButton*)>;

    NcButton() = default;
    NcButton(const NcButton&) = delete;
    NcButton& operator=(const NcButton&) = delete;
    virtual ~NcButton() = default;

    // Draws the button with its top-left corner at (left + offset x, top + offset y).
    virtual void Paint(TCanvas* canvas, bool drawnActive, const GPoint& offset) = 0;

    // Called when a press on the button is released over it.
    Handler clickHandler;
    // Called when the button is pressed.
    Handler pressHandler;
    uint8_t state = StateNormal;
    bool visible = true;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Menu buttons only; not owned.
    TPopupMenu* popupMenu = nullptr;
};

void SetButtonPosition(NcButton* button, const GPoint& position);
void SetButtonVisible(NcButton* button, bool visible);
// True when the button is visible and the window point lies inside it.
bool ButtonContains(const NcButton* button, const GPoint& point);
