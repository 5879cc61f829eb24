// Couples an action that changes layers' own pixels with giving up those layers' deformation
// bases: its parts are an ActnBackupDeformationBase and then the wrapped action.
#pragma once
#include "CompoundPictureAction.h"

class ActnBackupDeformationBaseWrapper : public CompoundPictureAction
{
  public:
    // The wrapper owns the action once AppendWrapped has appended it.
    ActnBackupDeformationBaseWrapper(BV::Picture* picture, PictureAction* wrapped)
        : CompoundPictureAction(picture), m_wrapped(wrapped)
    {
    }
    ~ActnBackupDeformationBaseWrapper() override;

    // The wrapped action's name.
    GString GetName() const override;
    // Appends a new ActnBackupDeformationBase for the wrapped action.
    bool CreateSubActions() override;
    // Appends the wrapped action as the last part.
    bool AppendWrapped();
    // Runs the parts in the order in which they first happened: redoing does the change while the
    // bases are still there and then drops them; undoing brings the bases back (as they were
    // saved, after the change) and then takes the change back, which puts back whatever the
    // change itself did to a layer's deformation. The reverse order would let each side's backup
    // capture the other's intermediate state.
    bool Toggle() override;

    PictureAction* GetWrapped() const { return m_wrapped; }

  private:
    // Owned by the sub-actions once appended; until then the caller's.
    PictureAction* m_wrapped;
};
