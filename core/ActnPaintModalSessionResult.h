// The undo step of one painting stroke: the painted rectangle of one layer, swapped between the
// pixels from before the stroke and those after it.
#pragma once
#include "BackupPictureAction.h"
#include "ClipRect.h"

class ActnPaintModalSessionResult : public BackupPictureAction
{
  public:
    // area: the painted part of the layer, in picture coordinates, inside the layer.
    ActnPaintModalSessionResult(BV::Picture* picture, int layerIndex, const GRect& area, const GString& name)
        : BackupPictureAction(picture), m_layerIndex(layerIndex), m_area(area), m_name(name)
    {
    }
    ~ActnPaintModalSessionResult() override;

    GString GetName() const override { return m_name; }
    // otLayer: the area.
    OperationTargetRects GetTargetRects() const override;
    // The layer: the area, pixels changed.
    LayersChanges GetLayersChanges() const override;
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

    // The layer's pixels from before its attached effect inside the area.
    bool WriteStateBefore(GStream& stream) override;
    // The layer's current pixels inside the area, and back.
    bool WriteState(GStream& stream) override;
    bool ReadState(GStream& stream) override;

    int GetLayerIndex() const { return m_layerIndex; }
    const GRect& GetArea() const { return m_area; }

  private:
    int m_layerIndex;
    GRect m_area;
    GString m_name;
};
