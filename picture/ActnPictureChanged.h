// The report that a whole picture changed outside any action (a layer added or removed, a modal
// session cancelled). It only tells the picture-changed callback; it is never executed or kept.
#pragma once
#include "PictureAction.h"

class ActnPictureChanged : public PictureAction
{
  public:
    ActnPictureChanged(BV::Picture* picture, bool sizeChanged)
        : PictureAction(picture), m_sizeChanged(sizeChanged)
    {
    }
    ~ActnPictureChanged() override;

    // Empty.
    GString GetName() const override;
    // All false: the action cannot be executed.
    bool Prepare() override { return false; }
    bool Toggle() override { return false; }
    bool Apply(bool) override { return false; }

    // The picture rectangle as the composite picture's area.
    OperationTargetRects GetTargetRects() const override;
    // None.
    LayersChanges GetLayersChanges() const override;
    bool ChangesPictureSize() const override { return m_sizeChanged; }
    bool ChangesPaintMask() const override { return false; }

  private:
    bool m_sizeChanged;
};
