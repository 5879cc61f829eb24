// The base of the thumbnail browsers' items: a plain component that draws a picture scaled into
// a rectangle and a caption under it.
#pragma once
#include "GcComponent.h"

#include <functional>
#include <memory>

class PictureView;
namespace BV
{
class Picture;
}

class BrowserItem : public GcComponent
{
  public:
    explicit BrowserItem(GcComponent* owner);
    ~BrowserItem() override;

    // The text shown under the thumbnail. Hides the component's own caption on purpose: the items
    // compute theirs.
    virtual GString GetCaption() const = 0;

    // The longest start of the caption that, followed by "...", is at most `width` wide by the
    // measure; "..." alone when none is. Cut only between characters.
    static GString ShortenCaption(const GString& caption, int width,
                                  const std::function<int(const GString&)>& measure);

    // The captions' face and colour.
    static constexpr const char* kCaptionFont = "Norvane Corpid";
    static constexpr int kCaptionFontHeight = 12;

  protected:
    // Renders the picture's present state into the rectangle of the canvas, scaled to fit it.
    void RenderPicture(GCanvas* canvas, BV::Picture* picture, const GRect& rect);

  private:
    // Made at the first paint: its scratch block needs the program's pixel memory.
    std::unique_ptr<PictureView> m_view;
};
