/*
 * Shortens captions to a measured width and draws a picture into a rectangle of the canvas through
 * a PictureView that is kept between paints.
 */
#include "BrowserItem.h"

#include "GCanvas.h"
#include "Picture.h"
#include "PictureView.h"
#include "ViewRequest.h"

#include <string>

BrowserItem::BrowserItem(GcComponent* owner) : GcComponent(owner, 0) {}

// Defined here because the header only declares PictureView, and unique_ptr needs the full type to
// delete it.
BrowserItem::~BrowserItem() = default;

GString BrowserItem::ShortenCaption(const GString& caption, int width,
                                    const std::function<int(const GString&)>& measure)
{
    const std::string text(caption.GetData() ? caption.GetData() : "");
    // Tries the whole text plus "..." first, then one character less each time: "abc...", "ab...",
    // "a...", "...". Testing before the decrement lets n reach 0 without wrapping.
    for (size_t n = text.size() + 1; n-- > 0;)
    {
        // A UTF-8 continuation byte starts no character.
        if (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            continue;
        const GString candidate((text.substr(0, n) + "...").c_str());
        if (measure(candidate) <= width)
            return candidate;
    }
    return GString("...");
}

void BrowserItem::RenderPicture(GCanvas* canvas, BV::Picture* picture, const GRect& rect)
{
    if (!canvas || !picture || rect.IsEmpty())
        return;
    if (!m_view)
        m_view = std::make_unique<PictureView>();
    ViewRequest request;
    request.picture = picture;
    request.canvas = canvas;
    request.clipRect = canvas->GetClipRect().Intersect(rect);
    request.clientSize = GetSize();
    request.destinationOrigin = GPoint(rect.left, rect.top);
    request.thumbnailSize = GPoint(rect.GetWidth(), rect.GetHeight());
    m_view->RenderThumbnail(request);
}
