// Renders the strokes of the warp form into a layer ("Liquid color").
#pragma once
#include "LayerAction.h"

class WarpForm;

class ActnWarp : public LayerAction
{
  public:
    // The form is not owned; only the first do reads it.
    ActnWarp(BV::Picture* picture, int layerIndex, WarpForm* form)
        : LayerAction(picture, layerIndex), m_form(form)
    {
    }
    ~ActnWarp() override;

    // String 49508.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    WarpForm* m_form;
};
