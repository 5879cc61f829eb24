// The quick preview of a live effect in a picture window. While the user drags a parameter's
// slider, rendering the whole layer through the effect for every step takes far too long on a
// large photo; the window shows instead, within a few hundredths of a second, the effect rendered
// for the pixels the window shows: at a zoom below 100 % only the layer pixels the window samples
// go through the effect, as one small map of screen resolution; at 100 % and above the visible
// part of the layer is rendered as usual. The exact render of the whole layer (the effect
// session's undo step) follows and replaces every pixel the quick preview wrote.
#pragma once
#include "GPoint.h"
#include "GRect.h"
#include "PictureView.h"

#include <functional>
#include <memory>
#include <vector>

class PixChannel;
class PixMapARGB32;
class TPicFrame;
class TTimer;
namespace BV
{
class Layer;
}

class EffectQuickPreview
{
  public:
    // run: what a requested preview does when its time comes (the main window finds the window
    // and the layer).
    explicit EffectQuickPreview(std::function<void()> run);
    ~EffectQuickPreview();
    EffectQuickPreview(const EffectQuickPreview&) = delete;
    EffectQuickPreview& operator=(const EffectQuickPreview&) = delete;

    // Asks for a quick preview of the active picture window's live effect as soon as the pending
    // input is handled: a burst of slider moves makes one preview, with the last parameters.
    void Request();
    bool IsRequested() const;
    // Drops a request not served yet.
    void Cancel();

    // The layer's live effect, with its current parameters, over the layer pixels that a window
    // of the client size samples at the mapping; the layer's pixels take the result there, its
    // other pixels stay. Returns the changed rectangle in picture coordinates (empty when the
    // layer has no effect, the effect is painted on by hand, or the window shows none of it).
    // The maps of the sampled pixels are kept for the next call.
    GRect Render(BV::Layer& layer, const PictureView::Mapping& mapping, const GPoint& clientSize);
    // Render for the frame's zoom and scroll position, and the changed area shown in the window
    // at once. True when the layer's pixels changed.
    bool RenderInFrame(TPicFrame& frame, BV::Layer& layer);
    // Takes the maps a preview of the layer's effect in the frame needs, their memory touched, so
    // that the first move of a slider is as quick as the next (called as an effect session starts).
    void Prepare(TPicFrame& frame, BV::Layer& layer);
    // The same for a window of the client size at the mapping.
    void Prepare(BV::Layer& layer, const PictureView::Mapping& mapping, const GPoint& clientSize);
    // Gives the maps back (the effect session ended).
    void Release();

  private:
    // The layer columns and rows the window samples inside the effect's area, and the rectangle
    // they span (layer coordinates); false when the window shows none of it.
    static bool Sample(BV::Layer& layer, const PictureView::Mapping& mapping, const GPoint& clientSize,
                       std::vector<int>& columns, std::vector<int>& rows, GRect& shown);
    // The maps of the size, the ones kept when they fit. Throws GExNoMemory.
    void TakeMaps(const GPoint& size, bool withMask);

    std::function<void()> m_run;
    std::unique_ptr<TTimer> m_timer;
    // The sampled pixels before the effect, after it, and the sampled selection.
    std::unique_ptr<PixMapARGB32> m_source;
    std::unique_ptr<PixMapARGB32> m_rendered;
    std::unique_ptr<PixChannel> m_mask;
};
