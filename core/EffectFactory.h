// The effect service as the editing core uses it: it makes effect objects by their built-in ids
// and runs the filter plug-ins it has listed.
#pragma once
#include "Effect.h"
#include "GRect.h"
#include "GString.h"

namespace BV
{
class Layer;
}

class EffectFactory
{
  public:
    EffectFactory() = default;
    EffectFactory(const EffectFactory&) = delete;
    EffectFactory& operator=(const EffectFactory&) = delete;
    virtual ~EffectFactory() = default;

    // A new effect of the built-in effect with that id, owned by the caller; null for an unknown
    // id, without memory, or when preparing it fails. A preset other than -1 is selected.
    virtual Effect* CreateEffect(EffectId id, bool prepare, int preset) = 0;

    // Runs the filter plug-in of the index on the rectangle (layer coordinates) of the layer;
    // false when it did not run. A service that lists no plug-ins runs none.
    virtual bool RunFilterPlugin(BV::Layer* /*layer*/, const GRect& /*rect*/, int /*index*/) { return false; }
    // The name of the listed plug-in of the index; empty for an index without plug-in.
    virtual GString GetPluginName(int /*index*/) { return GString(); }
};
