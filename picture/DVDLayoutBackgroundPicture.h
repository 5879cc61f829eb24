// Picture kind 2: the background of a DVD layout with the layout's foreground over it. The
// user edits the background; the picture windows draw the foreground (the overlay) over it.
#pragma once
#include "DVDLayoutPicture.h"

#include <memory>

namespace BV
{
class Layer;
}

class DVDLayoutBackgroundPicture : public DVDLayoutPicture
{
  public:
    static constexpr unsigned char Kind = 2;

    // The source's size, file name, file format and background pixels, and as overlay a copy
    // of the overlay source's background layer; neither source is kept. Throws GExNoMemory
    // when the picture or the overlay cannot be made.
    DVDLayoutBackgroundPicture(const BV::Picture& source, const BV::Picture& overlaySource);
    // The overlay goes first, then the layout picture with its event.
    ~DVDLayoutBackgroundPicture() override;

    unsigned char GetKind() const override { return Kind; }

    // The foreground layer drawn over the picture; owned by it, never null.
    BV::Layer* GetOverlay() const { return m_overlay.get(); }

  private:
    std::unique_ptr<BV::Layer> m_overlay;
};
