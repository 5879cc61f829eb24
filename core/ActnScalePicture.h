// Scales the picture ("Scale image").
#pragma once
#include "CompoundPictureAction.h"
#include "GPoint.h"

// Keeps its own copies of the size and the mode, because the scaling operation is made only in
// CreateSubActions, after the constructor's arguments may be gone.
class ActnScalePicture : public CompoundPictureAction
{
  public:
    ActnScalePicture(BV::Picture* picture, const GPoint& size, unsigned char mode)
        : CompoundPictureAction(picture), m_size(size), m_mode(mode)
    {
    }
    ~ActnScalePicture() override;

    // String 49307.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    GPoint m_size;
    unsigned char m_mode;
};
