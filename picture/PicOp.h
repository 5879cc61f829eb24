// One elementary change of a picture with its parameters: what it changes (a target and a
// rectangle), how to do it, and how it is reversed, either computed from the parameters or
// restored from a backup stream. The undo actions drive operations; the picture also runs some
// on their own, once, for changes that are not undone one by one.
#pragma once
#include "ClipRect.h"
#include "OperationTarget.h"

class GStream;
namespace BV
{
class Picture;
}

class PicOp
{
  public:
    // The picture is not owned.
    explicit PicOp(BV::Picture* picture) : m_picture(picture) {}
    PicOp(const PicOp&) = delete;
    PicOp& operator=(const PicOp&) = delete;
    virtual ~PicOp();

    // True when Undo computes the reverse; false when undoing needs a backup.
    virtual bool CanCalcReverse() const = 0;
    virtual OperationTarget GetTarget() const = 0;
    // Where the operation changes the picture, in picture coordinates.
    virtual ClipRect GetTargetRect() const = 0;
    // The size of the picture or of the operation's layer changes.
    virtual bool ChangesSize() const { return false; }
    // The layer the operation works on; -1 for the whole picture or the selection.
    virtual int GetLayerIndex() const { return -1; }
    virtual bool ChangesPixels() const { return false; }
    virtual bool ChangesFxPixels() const { return false; }
    virtual bool ChangesPaintMask() const { return false; }
    virtual bool Do() = 0;
    virtual bool Undo() = 0;
    // Writes what the operation changes; Restore reads it back into the picture.
    virtual bool Backup(GStream& stream) = 0;
    virtual bool Restore(GStream& stream) = 0;

    BV::Picture* GetPicture() const { return m_picture; }

  protected:
    // Adds the target rectangle to the picture's changed area for picture and layer targets.
    void MarkChanged();

    BV::Picture* m_picture;
};
