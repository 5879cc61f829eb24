// The deformation tool's overlay as the editing core uses it: the deformation it shows and its
// rotation centre. The tool owns the overlay and fills this in.
#pragma once
#include "LayerDeformation.h"
#include "P2D.h"

class DeformationOverlay
{
  public:
    DeformationOverlay() = default;
    DeformationOverlay(const DeformationOverlay&) = delete;
    DeformationOverlay& operator=(const DeformationOverlay&) = delete;
    virtual ~DeformationOverlay() = default;

    // The deformation the overlay currently shows.
    virtual const LayerDeformation& GetDeformation() const = 0;
    // Puts the rotation centre into the mode (0 free, 1 centre, 2 to 9 a corner or an edge
    // middle); the point is the free position.
    virtual void SetRefPoint(unsigned char mode, const P2D& point) = 0;
};
