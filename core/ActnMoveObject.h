// Moves an object ("Move object"): its deformation record goes from one to the other and the
// object to the top-left corner of the new deformation's bounds.
#pragma once
#include "LayerAction.h"
#include "LayerDeformation.h"

class ActnMoveObject : public LayerAction
{
  public:
    ActnMoveObject(BV::Picture* picture, int layerIndex, const LayerDeformation& before,
                   const LayerDeformation& after)
        : LayerAction(picture, layerIndex), m_before(before), m_after(after)
    {
    }
    ~ActnMoveObject() override;

    // String 49844.
    GString GetName() const override;
    bool CreateSubActions() override;

  protected:
    LayerDeformation m_before;
    LayerDeformation m_after;
};
