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

// Tree views.
#include "AnsiString.h"

#include <cstdint>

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
