// Names shared by the common-control wrappers: status bar panels and page controls.
#pragma once
#include "TRect.h"

#include <functional>

class TStatusBar;
class TStatusPanel;
class TObject;

enum TStatusPanelStyle
{
    psText,
    psOwnerDraw,
};

enum TStatusPanelBevel
{
    pbNone,
    pbLowered,
    pbRaised,
};

// Paints an owner-drawn panel on the bar's Canvas inside rect.
using TDrawPanelEvent = std::function<void(TStatusBar* bar, TStatusPanel* panel, const TRect& rect)>;
// Asked before the page changes; setting allowChange to false keeps the current page.
using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;
