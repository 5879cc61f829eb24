// Runs a filter plug-in of the effect service on a rectangle of a layer.
#pragma once
#include "BackupLayerPicOp.h"
#include "GRect.h"

class PicOpApplyPSPlugin : public BackupLayerPicOp
{
  public:
    // The rectangle is in layer coordinates; the index is one the effect service listed.
    PicOpApplyPSPlugin(BV::Picture* picture, int index, const GRect& rect, int pluginIndex)
        : BackupLayerPicOp(picture, index), m_rect(rect), m_pluginIndex(pluginIndex)
    {
    }

    bool ChangesPixels() const override { return true; }
    ClipRect GetChangedRect() const override { return ClipRect(m_rect); }
    // False without the layer, without an effect service or when the plug-in did not run.
    bool Execute() override;

  private:
    GRect m_rect;
    int m_pluginIndex;
};
