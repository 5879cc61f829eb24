// An item of the picture browser: the thumbnail of an open picture, drawn from the picture's
// present state at every paint, with its file name (and "*" while modified) under it; a
// highlight band marks the active picture. A release of the mouse on it brings the picture's
// windows to the front; a layer or a bitmap dropped on it becomes an object of the picture.
#pragma once
#include "BrowserItem.h"
#include "GDropTarget.h"
#include "PicBrowserDropBVLayer1Handler.h"
#include "PicBrowserDropDIBHandler.h"

class PicThumbBrowserItem : public BrowserItem
{
  public:
    explicit PicThumbBrowserItem(GcComponent* owner);
    ~PicThumbBrowserItem() override;

    // The picture stays the main window's. The hint shows the caption; the cursor is the hand.
    void SetPicture(BV::Picture* picture);
    BV::Picture* GetPicture() const { return m_picture; }
    // The layer handler first, so that the program's own format wins over a bitmap.
    void RegisterDropHandlers();
    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return m_highlighted; }

    void Paint(GCanvas* canvas) override;
    // Never takes the mouse: the release comes wherever it is.
    void MouseDown(TShiftState shift, const GPoint& point) override;
    void MouseUp(TShiftState shift, const GPoint& point) override;
    // The file name with its extension, "*" after it while the picture is modified.
    GString GetCaption() const override;

    // The caption as drawn in an item of that width: whole while narrower than the width less 10,
    // else shortened to fit the width.
    static GString FitCaption(const GString& caption, int width,
                              const std::function<int(const GString&)>& measure);

    const GDropTarget& GetDropTarget() const { return m_dropTarget; }

    // The thumbnail's place in a w x h item for a pw x ph picture: its offset inside the area
    // left by the margins, band and caption, and its size (at least 1 x 1).
    struct Placement
    {
        int areaWidth = 0;
        int areaHeight = 0;
        int width = 0;
        int height = 0;
        int offsetX = 0;
        int offsetY = 0;
    };
    static Placement Place(int w, int h, int pw, int ph);

    static constexpr int kMargin = 3;
    static constexpr int kBand = 3;
    static constexpr int kCaptionHeight = 15;
    static constexpr GMouseCursorIcon kHandCursor = -4;

  private:
    GDropTarget m_dropTarget;
    BV::Picture* m_picture = nullptr;
    bool m_highlighted = false;
    PicBrowserDropBVLayer1Handler m_layerHandler;
    PicBrowserDropDIBHandler m_dibHandler;
};
