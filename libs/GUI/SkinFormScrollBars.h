// The skinned form's two scroll bars: which bars show and where the content sits for a size,
// scrolling, the presses and drags on the bars, and their painting. Owned by the form; the arrow
// buttons are held among the form's non-client buttons.
#pragma once
#include "GPoint.h"

#include <cstdint>
#include <memory>

class NcButton;
class NcGcButton;
class SkinForm;
class SkinScrollBar;

class SkinFormScrollBars
{
  public:
    explicit SkinFormScrollBars(SkinForm& form);
    ~SkinFormScrollBars();
    SkinFormScrollBars(const SkinFormScrollBars&) = delete;
    SkinFormScrollBars& operator=(const SkinFormScrollBars&) = delete;

    // Null once released.
    SkinScrollBar* GetHorz() const { return m_horz.get(); }
    SkinScrollBar* GetVert() const { return m_vert.get(); }
    bool HasBars() const { return m_horz && m_vert; }
    // The form is going away: the bars go first, and the bounds setters fall back to the plain ones.
    void Release();

    // Horizontal in x, vertical in y.
    GPoint GetRanges() const;
    // Each 0 while its bar is not allowed.
    GPoint GetPositions() const;
    void SetRanges(const GPoint& ranges);
    // Shows or hides the bars and sets their positions for that size; true when the frame changed.
    // Does nothing while no bar is there.
    bool UpdateState(int width, int height, const GPoint& positions);
    void Layout();

    // The arrow buttons, made with the form's other non-client buttons.
    void SetArrows(NcGcButton* left, NcGcButton* right, NcGcButton* up, NcGcButton* down);
    // The button is going away: no reference to it is kept.
    void Forget(const NcButton* button);
    bool IsArrow(const NcButton* button) const;

    void ScrollBy(int dx, int dy);
    void ScrollTo(const GPoint& position);
    // One step in the direction of a scroll arrow.
    void ScrollStep(NcButton* arrow);
    // A press on a bar's zone: a page step or the start of a thumb drag.
    void Press(uint8_t zone, const GPoint& window);
    // The pointer moves while the thumb is dragged.
    bool Drag(const GPoint& window);

    // The bar whose thumb is drawn hot; repaints both bars when it changes.
    SkinScrollBar* GetHot() const { return m_hot; }
    void SetHot(SkinScrollBar* bar);
    // Both bars and the corner between them; inside a non-client paint or on its own.
    void Paint();
    void RepaintBar(SkinScrollBar* bar);

  private:
    void LayoutBar(SkinScrollBar* bar);
    // The arrows follow the layout of their bar.
    void PlaceArrows();
    void PaintBar(SkinScrollBar* bar);

    SkinForm& m_form;
    std::unique_ptr<SkinScrollBar> m_horz;
    std::unique_ptr<SkinScrollBar> m_vert;
    SkinScrollBar* m_hot = nullptr;
    NcGcButton* m_arrowLeft = nullptr;
    NcGcButton* m_arrowRight = nullptr;
    NcGcButton* m_arrowUp = nullptr;
    NcGcButton* m_arrowDown = nullptr;
    int m_thumbGrabOffset = 0;
};
