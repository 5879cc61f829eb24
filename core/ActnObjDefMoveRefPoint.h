// Moves the rotation centre of the deformation tool's overlay ("Move rotation center"); undoing
// puts it back. The picture itself does not change.
#pragma once
#include "P2D.h"
#include "PictureAction.h"

class DeformationOverlay;

class ActnObjDefMoveRefPoint : public PictureAction
{
  public:
    // The overlay is not owned: the tool keeps it while the action lives.
    ActnObjDefMoveRefPoint(BV::Picture* picture, DeformationOverlay* overlay, unsigned char oldMode,
                           const P2D& oldPoint, unsigned char newMode, const P2D& newPoint)
        : PictureAction(picture), m_overlay(overlay), m_oldMode(oldMode), m_oldPoint(oldPoint),
          m_newMode(newMode), m_newPoint(newPoint)
    {
    }
    ~ActnObjDefMoveRefPoint() override;

    // String 50376.
    GString GetName() const override;
    // False without an overlay.
    bool Prepare() override { return m_overlay != nullptr; }
    // The old mode and point when undoing, the new ones otherwise.
    bool Toggle() override;
    bool Apply(bool) override { return false; }

    // The bounds of the overlay's deformation, to be drawn again.
    OperationTargetRects GetTargetRects() const override;
    // None.
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

  private:
    DeformationOverlay* m_overlay;
    unsigned char m_oldMode;
    P2D m_oldPoint;
    unsigned char m_newMode;
    P2D m_newPoint;
};
