// Makes a new object of the selected part of the background, puts it above the current layer
// as the current layer and clears the selection ("Move object").
#pragma once
#include "CompoundPictureAction.h"

#include <cstdint>

class ActnCreateObjectFromSelection : public CompoundPictureAction
{
  public:
    // currentIndex: the current layer's index when the command was given.
    ActnCreateObjectFromSelection(BV::Picture* picture, int currentIndex)
        : CompoundPictureAction(picture), m_currentIndex(currentIndex)
    {
    }
    ~ActnCreateObjectFromSelection() override;

    // String 49844.
    GString GetName() const override;
    // False for an empty selection.
    bool CreateSubActions() override;

  private:
    int32_t m_currentIndex;
};
