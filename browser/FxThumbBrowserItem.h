// An item of the effect browser: the sample picture of one effect setting with its caption; a
// click starts that effect on the current picture.
#pragma once
#include "BrowserItem.h"

#include <memory>

class FxThumbBrowserItem : public BrowserItem
{
  public:
    explicit FxThumbBrowserItem(GcComponent* owner);
    ~FxThumbBrowserItem() override;

    // Takes the picture. The hint shows the caption; index 0 (no effect) has the "no" cursor, the
    // others the hand.
    void SetEffect(int index, const GString& caption, BV::Picture* picture);

    void Paint(GCanvas* canvas) override;
    void Click(TShiftState shift, const GPoint& point) override;
    GString GetCaption() const override { return m_caption; }

    // The caption as drawn in an item of that width: centred (margin) when narrower than the
    // item, else shortened from the left edge (margin 0).
    static GString FitCaption(const GString& caption, int width,
                              const std::function<int(const GString&)>& measure, int& margin);

    int GetIndex() const { return m_index; }
    BV::Picture* GetSample() const { return m_sample.get(); }

    static constexpr GMouseCursorIcon kHandCursor = -4;
    static constexpr GMouseCursorIcon kNoCursor = -7;

  private:
    std::unique_ptr<BV::Picture> m_sample;
    GString m_caption;
    int m_index = 0;
};
