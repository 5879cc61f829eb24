// An action on one picture, which reports what it changes so that the picture windows repaint
// no more than needed.
#pragma once
#include "Action.h"
#include "LayersChanges.h"
#include "OperationTargetRects.h"

#include <cstdint>

namespace BV
{
class Picture;
}

class PictureAction : public Action
{
  public:
    // The picture is not owned.
    explicit PictureAction(BV::Picture* picture) : m_picture(picture) {}
    ~PictureAction() override;

    BV::Picture* GetPicture() const { return m_picture; }

    // What the action changes, per kind of target, in picture coordinates.
    virtual OperationTargetRects GetTargetRects() const = 0;
    // What the action changes, per layer index.
    virtual LayersChanges GetLayersChanges() const = 0;
    // Doing or undoing changes the picture's size.
    virtual bool ChangesPictureSize() const = 0;
    // The action changes the paint mask of a layer's attached effect.
    virtual bool ChangesPaintMask() const = 0;
    // Bytes the action keeps for undo: the size of its backup files, so that the picture's memory
    // limit bounds what the undo history leaves on disk. 0 for actions without a backup.
    virtual int64_t GetMemorySize() const { return 0; }

  protected:
    BV::Picture* m_picture;
};
