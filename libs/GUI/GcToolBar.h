// A row (or column) of tool-bar buttons on a background, end caps and dividers cut from a skin.
// It places its children itself, a divider's space between neighbours. It is vertical when its
// parent lies in the west or east region of a border layout.
#pragma once
#include "GcContainer.h"

class GBitmap;
class GSkin;

class GcToolBar : public GcContainer
{
  public:
    // The skin stays the caller's.
    GcToolBar(GcComponent* owner, GSkin* skin);
    ~GcToolBar() override;

    GPoint GetPreferredSize() override;
    void Paint(GCanvas* canvas) override;
    void DoLayout() override;

    bool IsVertical() const;

    // A child with this flag gets no divider drawn before it (its space stays free).
    static constexpr uint32_t kNoDividerFlag = 2;

  private:
    // None when the skin lacks it: such a piece draws nothing and takes no room.
    GBitmap* Snippet(const char* name) const;
    int SnippetWidth(const char* name) const;
    int SnippetHeight(const char* name) const;
    static void PaintGradient(GCanvas* canvas, const GBitmap& gradient, bool horizontal, int length);

    GSkin* m_skin;
};
