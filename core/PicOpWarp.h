// Renders the strokes of the warp form into the layer it warps.
#pragma once
#include "BackupLayerPicOp.h"

class WarpForm;

class PicOpWarp : public BackupLayerPicOp
{
  public:
    // The form is not owned; only the first do reads it.
    PicOpWarp(BV::Picture* picture, int index, WarpForm* form)
        : BackupLayerPicOp(picture, index), m_form(form)
    {
    }

    bool ChangesPixels() const override { return true; }
    // The whole layer; empty without it.
    ClipRect GetChangedRect() const override;
    // False without the layer or the form, or when the form renders nothing.
    bool Execute() override;

  private:
    WarpForm* m_form;
};
