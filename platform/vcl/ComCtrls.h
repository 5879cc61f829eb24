// Names shared by the common-control wrappers: status bar panels, page controls, progress bars,
// track bars and up-downs.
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

enum TProgressBarOrientation
{
    pbHorizontal,
    pbVertical
};

enum TTrackBarOrientation
{
    trHorizontal,
    trVertical
};

// Where a track bar draws its ticks.
enum TTickMark
{
    tmBottomRight,
    tmTopLeft,
    tmBoth
};

// No ticks, ticks every Frequency positions, or only those the program sets.
enum TTickStyle
{
    tsNone,
    tsAuto,
    tsManual
};

enum TUDOrientation
{
    udHorizontal,
    udVertical
};

enum TUDAlignButton
{
    udLeft,
    udRight
};

// Which arrow of an up-down was used.
enum TUDBtnType
{
    btNext,
    btPrev
};
