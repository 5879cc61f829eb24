// A small image whose rows a callback draws: the free rotation and panorama dialogs show their
// previews in it.
#pragma once
#include "TImage.h"

#include <cstdint>
#include <functional>

class TCallbackPreview : public TImage
{
  public:
    // Draws one row (0 = top) of 32-bit pixels.
    using RowCallback = std::function<void(int row, uint32_t* pixels)>;

    explicit TCallbackPreview(TComponent* owner);
    AnsiString ClassName() const override { return "TCallbackPreview"; }

    void SetCallback(RowCallback callback) { m_callback = std::move(callback); }
    // A 32-bit bitmap of the control's size, then Redraw; resizes follow from now on.
    void RecreateBitmap();
    // Every row through the callback, top to bottom; then a repaint.
    void Redraw();
    // Resizes no longer reach the bitmap.
    void ClearBitmap() { m_bitmapLive = false; }
    // The control was resized: the bitmap follows while it is live.
    void FormResize();
    bool IsBitmapLive() const { return m_bitmapLive; }

  private:
    void DrawRows();

    RowCallback m_callback;
    bool m_bitmapLive = false;
};
