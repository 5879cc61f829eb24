// Deforms an object: moved as ActnMoveObject moves it, then rendered anew through the new
// deformation from its undeformed pixels. Named by the text it is given.
#pragma once
#include "ActnMoveObject.h"
#include "GString.h"

class ActnObjectDeformation : public ActnMoveObject
{
  public:
    ActnObjectDeformation(BV::Picture* picture, int layerIndex, const GString& name,
                          const LayerDeformation& before, const LayerDeformation& after)
        : ActnMoveObject(picture, layerIndex, before, after), m_name(name)
    {
    }
    ~ActnObjectDeformation() override;

    // The recorded text.
    GString GetName() const override { return m_name; }
    bool CreateSubActions() override;

  private:
    GString m_name;
};
