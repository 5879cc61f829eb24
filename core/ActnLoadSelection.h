// Loads the selection from a selection-mask file ("Load mask").
#pragma once
#include "CompoundPictureAction.h"
#include "GFileName.h"

class ActnLoadSelection : public CompoundPictureAction
{
  public:
    ActnLoadSelection(BV::Picture* picture, const GFileName& fileName)
        : CompoundPictureAction(picture), m_fileName(fileName)
    {
    }
    ~ActnLoadSelection() override;

    // String 49730.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    GFileName m_fileName;
};
