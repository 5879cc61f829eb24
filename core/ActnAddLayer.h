// Puts a layer into the picture ("Paste object"); undone it takes the layer out again and keeps
// it for the redo.
#pragma once
#include "GRect.h"
#include "PictureAction.h"

#include <cstdint>

namespace BV
{
class Layer;
}

class ActnAddLayer : public PictureAction
{
  public:
    // Takes the layer over: the action owns it while it is not in the picture. makeCurrent set:
    // the layer becomes current when put in, and previousIndex becomes current again when it is
    // taken out.
    ActnAddLayer(BV::Picture* picture, BV::Layer* layer, int insertIndex, int previousIndex,
                 unsigned char makeCurrent);
    // Deletes the layer when it is outside the picture.
    ~ActnAddLayer() override;

    // String 49830.
    GString GetName() const override;
    // Records the layer's rectangle; false without a layer.
    bool Prepare() override;
    // Puts the layer in at the insert index, or takes the object at the index where it went out
    // again; false, nothing changed, when the picture refuses.
    bool Toggle() override;
    bool Apply(bool) override { return false; }
    // Picture: the layer's rectangle; overlay: the picture's rectangle.
    OperationTargetRects GetTargetRects() const override;
    // None: the layer's own pixels do not change.
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

    // The layer while the action holds it, outside the picture; none while it is in the picture.
    BV::Layer* GetLayer() const { return m_layer; }

  private:
    BV::Layer* m_layer;
    int32_t m_insertIndex;
    int32_t m_placedIndex = 0;
    int32_t m_previousIndex;
    unsigned char m_makeCurrent;
    GRect m_rect;
};
