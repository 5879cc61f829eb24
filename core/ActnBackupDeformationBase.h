// Saves, drops and restores the deformation bases of the layers whose pixels another action
// changes: once a layer's own pixels changed, its undeformed pixels are out of date, so the change
// gives them up and resets the deformation to the layer's rectangle; undoing brings both back.
#pragma once
#include "GTmpFileStream.h"
#include "PictureAction.h"

#include <memory>

class ActnBackupDeformationBase : public PictureAction
{
  public:
    // The wrapped action is not owned (its wrapper owns it).
    ActnBackupDeformationBase(BV::Picture* picture, PictureAction* wrapped)
        : PictureAction(picture), m_wrapped(wrapped)
    {
    }
    // The backup goes with its file.
    ~ActnBackupDeformationBase() override;

    // Empty.
    GString GetName() const override;
    // Writes, per layer with changed pixels in ascending index, whether it has a base, the base,
    // and the layer's deformation; changes nothing in the picture.
    bool Prepare() override;
    // Not done: drops the bases and resets the deformations to the layers' rectangles. Done:
    // reads the bases and deformations back.
    bool Toggle() override;
    bool Apply(bool) override { return false; }

    // Nothing of its own: the wrapper reports what the wrapped action changes.
    OperationTargetRects GetTargetRects() const override;
    LayersChanges GetLayersChanges() const override;
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }
    // The bytes of the backup file.
    int64_t GetMemorySize() const override { return m_backupBytes; }

  private:
    bool DropBases();
    bool RestoreBases();

    PictureAction* m_wrapped;
    std::unique_ptr<GTmpFileStream> m_backup;
    int64_t m_backupBytes = 0;
};
