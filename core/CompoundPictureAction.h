// An action made of sub-actions, done first to last and undone last to first; the base of most
// concrete actions, which build their parts in CreateSubActions.
#pragma once
#include "PictureAction.h"
#include "PictureActionVector.h"

class PicOp;

class CompoundPictureAction : public PictureAction
{
  public:
    // No sub-actions, not prepared.
    explicit CompoundPictureAction(BV::Picture* picture) : PictureAction(picture) {}
    // Deletes the sub-actions.
    ~CompoundPictureAction() override;

    // Builds the sub-actions once and prepares each; after any failure none is kept.
    bool Prepare() override;
    // Toggles the sub-actions in order (backwards when undoing); when one fails, those already
    // toggled are toggled back, so the picture is as it was, and the result is false.
    bool Toggle() override;
    // Applies the sub-actions in order (backwards for reverse); when one fails, those already
    // applied are applied the other way where they can be.
    bool Apply(bool reverse) override;

    // The sub-actions' rectangles united per target; an overlay rectangle counts as picture.
    OperationTargetRects GetTargetRects() const override;
    // The sub-actions' changes united per layer, pixels changed when any sub-action says so.
    LayersChanges GetLayersChanges() const override;
    // False until prepared; then true when any sub-action says so.
    bool ChangesPictureSize() const override;
    bool ChangesPaintMask() const override;
    // The sum of the sub-actions' backups.
    int64_t GetMemorySize() const override;

    // Builds the sub-actions in the order in which they must be done.
    virtual bool CreateSubActions() = 0;

    // Appends the action, which the list then owns; false for null.
    bool AddSubAction(PictureAction* action);
    // Appends the operation wrapped in a new PicOpAction; false for null.
    bool AddPicOp(PicOp* operation);

    bool IsPrepared() const { return m_prepared; }
    const PictureActionVector& GetSubActions() const { return m_subActions; }

  protected:
    PictureActionVector m_subActions;
    bool m_prepared = false;
};
