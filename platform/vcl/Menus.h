// Types the menu classes share.
#pragma once
#include "TRect.h"

#include <functional>

class TObject;
class TCanvas;

// Where an item starts a new column: mbBreak without, mbBarBreak with a dividing line.
enum TMenuBreak
{
    mbNone,
    mbBreak,
    mbBarBreak,
};

enum TMenuItemAutoFlag
{
    maAutomatic,
    maManual,
    maParent,
};

// Where a popup menu stands against the point it is shown at.
enum TPopupAlignment
{
    paLeft,
    paRight,
    paCenter,
};

enum TFindItemKind
{
    fkCommand,
    fkHandle,
    fkShortCut,
};

// An owner-drawn item: the canvas is the menu's, the rectangle the item's.
using TMenuDrawItemEvent =
    std::function<void(TObject* sender, TCanvas* canvas, const TRect& rect, bool selected)>;
using TMenuMeasureItemEvent = std::function<void(TObject* sender, TCanvas* canvas, int& width, int& height)>;
