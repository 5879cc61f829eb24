// Takes an object out of the picture and deletes it ("Delete object"); the object is kept in a
// temporary file, from which every undo makes it anew.
#pragma once
#include "GRect.h"
#include "PictureAction.h"

#include <cstdint>
#include <memory>

class GTmpFileStream;

class ActnRemoveLayer : public PictureAction
{
  public:
    ActnRemoveLayer(BV::Picture* picture, int layerIndex);
    // The temporary file goes with the action.
    ~ActnRemoveLayer() override;

    // String 49836.
    GString GetName() const override;
    // Records the object's rectangle and writes its index and the object to a temporary file;
    // false without an object at the index or when the file cannot be made or written.
    bool Prepare() override;
    // Removes the object, or reads it back in at its index as the current layer; false, nothing
    // changed, when either cannot be done.
    bool Toggle() override;
    bool Apply(bool) override { return false; }
    // Picture: the object's rectangle; overlay: the picture's rectangle.
    OperationTargetRects GetTargetRects() const override;
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }
    // The bytes of the temporary file.
    int64_t GetMemorySize() const override { return m_backupBytes; }

    int GetLayerIndex() const { return m_layerIndex; }

  private:
    int32_t m_layerIndex;
    GRect m_rect;
    std::unique_ptr<GTmpFileStream> m_backup;
    int64_t m_backupBytes = 0;
};
