// The base of the actions that put a copy of a layer into the picture as a new object.
#pragma once
#include "LayerAction.h"

#include <cstdint>

class ActnCreateObjectFromLayer : public LayerAction
{
  public:
    // The layer index names the layer copied; offset set shifts the copy 10 pixels toward the
    // picture's centre; makeCurrent set makes the copy current.
    ActnCreateObjectFromLayer(BV::Picture* picture, int layerIndex, int insertIndex, unsigned char offset,
                              unsigned char makeCurrent)
        : LayerAction(picture, layerIndex), m_insertIndex(insertIndex), m_offset(offset),
          m_makeCurrent(makeCurrent)
    {
    }
    ~ActnCreateObjectFromLayer() override;

    // False when there is no such layer or its copy cannot be made.
    bool CreateSubActions() override;

  protected:
    int32_t m_insertIndex;
    unsigned char m_offset;
    unsigned char m_makeCurrent;
};
