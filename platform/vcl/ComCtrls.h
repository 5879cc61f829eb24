// Names shared by the common-control wrappers: status bar panels, page controls, progress bars,
// track bars, up-downs, list views and tree views.
#pragma once
#include "AnsiString.h"
#include "TRect.h"

#include <cstdint>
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

// ---- List views ----

class TListItem;
class TListColumn;

enum TViewStyle
{
    vsIcon,
    vsSmallIcon,
    vsList,
    vsReport,
};

// How Arrange lines up the icons; the platform's control aligns only to the left and the top,
// so the bottom and right alignments arrange as by default.
enum TListArrangement
{
    arAlignBottom,
    arAlignLeft,
    arAlignRight,
    arAlignTop,
    arDefault,
    arSnapToGrid,
};

// Where GetNextItem looks from its start item.
enum TSearchDirection
{
    sdLeft,
    sdRight,
    sdAbove,
    sdBelow,
    sdAll,
};

enum TItemState
{
    isNone,
    isCut,
    isDropHilited,
    isFocused,
    isSelected,
};

class TItemStates
{
  public:
    TItemStates() = default;
    TItemStates(TItemState state) { *this << state; }
    TItemStates& operator<<(TItemState state)
    {
        m_bits |= 1u << state;
        return *this;
    }
    bool Contains(TItemState state) const { return (m_bits & (1u << state)) != 0; }
    bool Empty() const { return (m_bits & ~1u) == 0; }

  private:
    unsigned m_bits = 0;
};

// The part of an item DisplayRect gives.
enum TDisplayCode
{
    drBounds,
    drIcon,
    drLabel,
    drSelectBounds,
};

// What changed in an item (OnChange).
enum TItemChange
{
    ctText,
    ctImage,
    ctState,
};

enum TCustomDrawStateFlag
{
    cdsSelected,
    cdsGrayed,
    cdsDisabled,
    cdsChecked,
    cdsFocused,
    cdsDefault,
    cdsHot,
};

class TCustomDrawState
{
  public:
    TCustomDrawState& operator<<(TCustomDrawStateFlag flag)
    {
        m_bits |= 1u << flag;
        return *this;
    }
    bool Contains(TCustomDrawStateFlag flag) const { return (m_bits & (1u << flag)) != 0; }

  private:
    unsigned m_bits = 0;
};

using TLVDeletedEvent = std::function<void(TObject* sender, TListItem* item)>;
using TLVChangeEvent = std::function<void(TObject* sender, TListItem* item, TItemChange change)>;
using TLVSelectItemEvent = std::function<void(TObject* sender, TListItem* item, bool selected)>;
using TLVColumnClickEvent = std::function<void(TObject* sender, TListColumn* column)>;
// Negative when item1 goes before item2, positive after, 0 for equal.
using TLVCompareEvent =
    std::function<void(TObject* sender, TListItem* item1, TListItem* item2, intptr_t data, int& compare)>;
// Setting allowEdit to false keeps the label from being edited.
using TLVEditingEvent = std::function<void(TObject* sender, TListItem* item, bool& allowEdit)>;
// The new text of an edited label; the item's caption becomes s as the handler leaves it.
using TLVEditedEvent = std::function<void(TObject* sender, TListItem* item, AnsiString& s)>;
using TLVInfoTipEvent = std::function<void(TObject* sender, TListItem* item, AnsiString& infoTip)>;
// Drawing on the view's Canvas; defaultDraw false skips the control's own drawing.
using TLVCustomDrawEvent = std::function<void(TObject* sender, const TRect& rect, bool& defaultDraw)>;
using TLVCustomDrawItemEvent =
    std::function<void(TObject* sender, TListItem* item, TCustomDrawState state, bool& defaultDraw)>;
// The view's own sort callback: the data of two items and the program's value.
using TLVCompare = int (*)(intptr_t item1, intptr_t item2, intptr_t data);

// ---- Tree views ----

class TTreeNode;
class TCustomTreeView;

// How a tree view keeps its nodes in order: unsorted, or sorted on adding by OnCompare (stData),
// by text (stText), or by OnCompare when set and text otherwise (stBoth).
enum TSortType
{
    stNone,
    stData,
    stText,
    stBoth
};

// Where a point lies relative to a tree view's items.
enum THitTest
{
    htAbove,
    htBelow,
    htNowhere,
    htOnItem,
    htOnButton,
    htOnIcon,
    htOnIndent,
    htOnLabel,
    htOnRight,
    htOnStateIcon,
    htToLeft,
    htToRight
};

class THitTests
{
  public:
    THitTests() = default;
    THitTests& operator<<(THitTest h)
    {
        m_bits |= Bit(h);
        return *this;
    }
    THitTests& operator>>(THitTest h)
    {
        m_bits &= uint16_t(~Bit(h));
        return *this;
    }
    bool Contains(THitTest h) const { return (m_bits & Bit(h)) != 0; }
    bool Empty() const { return m_bits == 0; }
    bool operator==(const THitTests& o) const { return m_bits == o.m_bits; }
    bool operator!=(const THitTests& o) const { return m_bits != o.m_bits; }

  private:
    static uint16_t Bit(THitTest h) { return uint16_t(1u << unsigned(h)); }
    uint16_t m_bits = 0;
};

using TTVChangingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allowChange)>;
using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVExpandingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVEditingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allowEdit)>;
using TTVEditedEvent = std::function<void(TObject* sender, TTreeNode* node, AnsiString& s)>;
// Negative when node1 goes before node2, positive after, 0 for equal.
using TTVCompareEvent =
    std::function<void(TObject* sender, TTreeNode* node1, TTreeNode* node2, intptr_t data, int& compare)>;
using TTVCompare = std::function<int(TTreeNode* node1, TTreeNode* node2, intptr_t data)>;
