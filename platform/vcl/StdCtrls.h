// Names shared by the standard controls (edits, buttons, check boxes, list and combo boxes,
// labels, scroll bars).
#pragma once
#include "Controls.h"

#include <functional>

class TControl;
class TWinControl;
class TBrush;
class TCanvas;
class TFont;

enum TScrollStyle
{
    ssNone,
    ssHorizontal,
    ssVertical,
    ssBoth,
};

enum TEditCharCase
{
    ecNormal,
    ecUpperCase,
    ecLowerCase,
};

enum TCheckBoxState
{
    cbUnchecked,
    cbChecked,
    cbGrayed,
};

enum TComboBoxStyle
{
    csDropDown,
    csSimple,
    csDropDownList,
    csOwnerDrawFixed,
    csOwnerDrawVariable,
};

enum TListBoxStyle
{
    lbStandard,
    lbOwnerDrawFixed,
    lbOwnerDrawVariable,
};

enum TTextLayout
{
    tlTop,
    tlCenter,
    tlBottom,
};

enum TScrollBarKind
{
    sbHorizontal,
    sbVertical,
};

enum TScrollCode
{
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll,
};

// The state of an item handed to OnDrawItem, as bits.
enum TOwnerDrawStateBit : unsigned
{
    odSelected = 1u << 0,
    odGrayed = 1u << 1,
    odDisabled = 1u << 2,
    odChecked = 1u << 3,
    odFocused = 1u << 4,
    odDefault = 1u << 5,
    odComboBoxEdit = 1u << 12,
};
using TOwnerDrawState = unsigned;

using TDrawItemEvent =
    std::function<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TWinControl* control, int index, int& height)>;
using TScrollEvent = std::function<void(TObject* sender, TScrollCode code, int& position)>;

// Draws one owner-drawn item of a list or combo box as the window asked in `dis`: the canvas is
// set on the item's DC with the control's font and brush (the highlight colours when selected),
// `draw` paints the item, and the focus rectangle comes last.
class TBrush;
class TCanvas;
class TFont;
void DrawOwnerDrawnItem(TCanvas& canvas, const DRAWITEMSTRUCT& dis, TFont& font, TBrush& brush,
                        const std::function<void(int index, const TRect& rect, TOwnerDrawState state)>& draw);

// Gives a child window an identifier of its own, so that the messages its parent gets about it
// by identifier alone (WM_MEASUREITEM) find it among its siblings.
void AssignControlId(HWND window);
