#pragma once
// The tree view's state, shared by its message handling and its drawing.
#include "controls/treeview.h"
#include "font.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace win32::controls::tree
{

struct Item
{
    Item* parent = nullptr;
    std::vector<Item*> kids;
    std::string text;
    bool textCallback = false;
    int image = 0;
    int selImage = 0;
    int children = 0; // cChildren: 0, 1 or I_CHILDRENCALLBACK
    LPARAM lParam = 0;
    UINT state = 0;
    int integral = 1;
    bool deleting = false; // its TVN_DELETEITEM is under way: not to be deleted or touched again
    int level = 0;
};

struct TreeView
{
    HWND hwnd = nullptr;
    Item root; // holds the top-level items; never shown
    std::unordered_set<Item*> live;
    Item* caret = nullptr;
    Item* drop = nullptr;
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
    HIMAGELIST checkImages = nullptr; // the control's own check boxes, freed with it
    HFONT font = nullptr;
    HFONT boldFont = nullptr;
    int indent = 19;
    int itemHeight = 0; // set by TVM_SETITEMHEIGHT, else from the font and images
    COLORREF bk = CLR_NONE;
    COLORREF text = CLR_NONE;
    COLORREF line = CLR_DEFAULT;
    bool focused = false;
    int top = 0;             // first visible row
    int hpos = 0;            // horizontal scroll in pixels
    std::vector<Item*> rows; // the shown items in order, made again when dirty
    bool rowsDirty = true;
    // Label editing.
    HWND edit = nullptr;
    Item* editing = nullptr;
    bool ending = false;
    // A press on an item: a drag starts when the mouse moves far enough.
    Item* pressed = nullptr;
    POINT pressAt{};
    bool pressRight = false;
    bool editOnRelease = false;
    // Type-ahead.
    std::string search;
    DWORD searchTime = 0;
    bool skipChar = false;
    int widthCache = -1; // ContentWidth, made again when dirty
    // Notifications in flight: the state outlives a window destroyed in one of them.
    int busy = 0;
    bool dead = false;
};

TreeView* Get(HWND hwnd);
DWORD Style(const TreeView* tv);
const std::vector<Item*>& Rows(TreeView* tv);
int RowOf(TreeView* tv, Item* item); // -1 when not shown
int RowHeight(TreeView* tv);
int PageRows(TreeView* tv);
bool HasChildren(TreeView* tv, Item* item);
std::string TextOf(TreeView* tv, Item* item);
int ImageOf(TreeView* tv, Item* item, bool selected);
// Where the item's parts lie on its row (client coordinates).
struct Layout
{
    RECT row;
    int buttonX; // centre of the button / line column
    RECT state;  // empty without a state image
    RECT icon;   // empty without an image list
    RECT label;
};
Layout LayoutOf(TreeView* tv, Item* item, int row, HDC dc = nullptr);
void Paint(TreeView* tv, HDC dc);
HIMAGELIST CreateDragImage(TreeView* tv, Item* item);
int ContentWidth(TreeView* tv);
void SyncScrollBars(TreeView* tv);

} // namespace win32::controls::tree
