// Runs a filter plug-in on a rectangle of a layer, named after the plug-in.
#pragma once
#include "GRect.h"
#include "LayerAction.h"

class ActnApplyPSPlugin : public LayerAction
{
  public:
    // The rectangle is in layer coordinates; the index is one the effect service listed.
    ActnApplyPSPlugin(BV::Picture* picture, int layerIndex, const GRect& rect, int pluginIndex)
        : LayerAction(picture, layerIndex), m_rect(rect), m_pluginIndex(pluginIndex)
    {
    }
    ~ActnApplyPSPlugin() override;

    // The plug-in's name, then " (", string 49904 and ")".
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    GRect m_rect;
    int m_pluginIndex;
};
