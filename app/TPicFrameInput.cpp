// The picture window's input: mouse, wheel and keys go to the current tool; the window itself pans
// while the middle button or the space bar is held and keeps a drag threshold; its repeats scroll at
// the border during a tool's drag and repeat a held spray brush; it opens its menus and takes drops.
#include "TPicFrame.h"

#include "Core.h"
#include "GClipboardFormat.h"
#include "GcStatusBar.h"
#include "Layer.h"
#include "PicFrameMenus.h"
#include "PicFrameRepeats.h"
#include "Picture.h"
#include "PictureReactions.h"
#include "RStr.h"
#include "ShortCut.h"
#include "TEditDlg.h"
#include "TMainForm.h"
#include "TObjectManager.h"
#include "ToolMode.h"
#include "ToolModeSrv.h"

#include <memory>

namespace
{

// The rename dialog.
constexpr int kRenameCaption = 50299;
constexpr int kNameLabel = 49781;

// The Windows virtual-key codes VK_SPACE, VK_ADD and VK_SUBTRACT.
constexpr int kKeySpace = 32;
constexpr int kKeyKeypadPlus = 107;
constexpr int kKeyKeypadMinus = 109;
constexpr const char* kLayerFormatName = "Brovista Layer 1.0";

// With withOverride the lent tool comes back while there is one, otherwise the chosen one. Null
// without tools, so callers test the result.
ToolMode* CurrentTool(ToolModeSrv* tools, bool withOverride)
{
    return tools ? tools->GetCurrentMode(withOverride) : nullptr;
}

bool IsOverrideSet(ToolModeSrv* tools)
{
    // Compares the tool in force with the chosen one; a lent tool that is the chosen one counts as
    // none.
    return tools && tools->GetCurrentMode(true) != tools->GetCurrentMode(false);
}

// The shift state as the tools take it.
unsigned char ShiftByte(TShiftState shift)
{
    static const struct
    {
        TShiftStateFlag flag;
        unsigned char bit;
    } kBits[] = {{ssShift, ToolMode::ShiftKey},    {ssAlt, ToolMode::AltKey},
                 {ssCtrl, ToolMode::CtrlKey},      {ssLeft, ToolMode::LeftButton},
                 {ssRight, ToolMode::RightButton}, {ssMiddle, ToolMode::MiddleButton},
                 {ssDouble, ToolMode::DoubleClick}};
    unsigned char byte = 0;
    // Shift with the left button down gives ShiftKey | LeftButton; flags outside the table are
    // dropped.
    for (const auto& b : kBits)
        if (shift.Contains(b.flag))
            byte |= b.bit;
    return byte;
}

bool Inside(const GRect& r, const GPoint& p)
{
    // Left and top belong to the rectangle, right and bottom do not: 0..10 holds 0 and 9 but not
    // 10.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

void TPicFrame::InitInput()
{
    OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
    { FormMouseDown(sender, button, shift, x, y); };
    OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y)
    { FormMouseMove(sender, shift, x, y); };
    OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
    { FormMouseUp(sender, button, shift, x, y); };
    OnDblClick = [this](TObject* sender) { FormDblClick(sender); };
    OnMouseWheel = [this](TObject* sender, TShiftState shift, int delta, TPoint at, bool& handled)
    { FormMouseWheel(sender, shift, delta, at, handled); };
    OnKeyPress = [this](TObject* sender, char& key) { FormKeyPress(sender, key); };
    // After the form's own shortcut dispatch, which leaves the key to the main window.
    m_previousOnShortCut = [this](TWMKey& message, bool& handled) { FormShortCut(message, handled); };
    // Without this style the control reports no double clicks, and FormDblClick would not run.
    SetControlStyle(GetControlStyle() | csDoubleClicks);

    m_repeats = std::make_unique<PicFrameRepeats>(*this, m_tools);
    // The two drop handlers are only made here; the window takes drops once RegisterDropTargets
    // has run.
    m_layerDropHandler = std::make_unique<PicFrameDropBVLayer1Handler>(this);
    m_bitmapDropHandler = std::make_unique<PicFrameDropDIBHandler>(this);
    m_menus = std::make_unique<PicFrameMenus>(*this);
}

GPoint TPicFrame::PointerInWindow()
{
    // Starts at zero, so a failed GetCursorPos gives the screen's origin rather than a random
    // point.
    POINT screen{};
    ::GetCursorPos(&screen);
    return ScreenToClient(GPoint(screen.x, screen.y));
}

// ---- mouse

void TPicFrame::FormMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y)
{
    // The keyboard focus has to come here too, or keys such as the space bar would go elsewhere.
    FocusWindow();
    // The second press of a double click: the double click has had its own event.
    if (shift.Contains(ssDouble))
        return;
    // Lent before the tool is fetched below, so the pan tool itself receives this press.
    if (button == mbMiddle)
        BeginPan(shift);
    ToolMode* tool = CurrentTool(m_tools, true);
    // With the mouse captured, moves and the release arrive even when the pointer has left the
    // window.
    if (tool && tool->CapturesMouse())
        CaptureMouse();
    const GPoint window(x, y);
    if (tool)
        tool->OnMouseDown(this, window, WindowToPicture(window), ShiftByte(shift), int(button));
    // The point from which FormMouseMove measures the drag threshold.
    m_mouseDownPoint = window;
    FlushDamagedRect();
}

void TPicFrame::BeginPan(TShiftState shift)
{
    // A left or right button means a tool may be in the middle of its work, which a change of tool
    // would break. A tool lent already stays as it is.
    if (shift.Contains(ssLeft) || shift.Contains(ssRight) || IsOverrideSet(m_tools))
        return;
    SetOverrideTool(kPanTool);
}

void TPicFrame::FormMouseMove(TObject*, TShiftState shift, int x, int y)
{
    m_repeats->NoteMove(::GetTickCount());
    const GPoint window(x, y);
    ToolMode* tool = CurrentTool(m_tools, true);
    // Told of moves below the threshold too, with whether the tool is dragging, which decides
    // about scrolling at the border.
    m_repeats->PointerMoved(window, tool && tool->IsDragging());
    bool swallowed = false;
    if ((shift.Contains(ssLeft) || shift.Contains(ssMiddle)) && tool && tool->HasDragThreshold() &&
        !m_dragStarted)
    {
        // Pressed at x 100, the pointer may rest at 96 to 103; 95 or 104 starts the drag. Once
        // started, m_dragStarted stays set until the release, so coming back near the press point
        // is no longer swallowed.
        const GRect still(m_mouseDownPoint.x - kDragThreshold, m_mouseDownPoint.y - kDragThreshold,
                          m_mouseDownPoint.x + kDragThreshold, m_mouseDownPoint.y + kDragThreshold);
        if (Inside(still, window))
            swallowed = true;
        else
            m_dragStarted = true;
    }
    // The picture point under the pointer, as every tool's status text begins; a tool may put more.
    const GPoint point = WindowToPicture(window);
    // Both tests are needed: the pointer may be over the scroll bars, or beside a picture smaller
    // than the window. Otherwise the old text stays.
    if (MainForm && MainForm->StatusBar && m_picture && Inside(GetSkinClientRect(), window) &&
        Inside(GRect(0, 0, m_picture->GetSize().x, m_picture->GetSize().y), point))
    {
        GString text;
        text.Format("  (%d,%d)", point.x, point.y);
        MainForm->StatusBar->SetCaption(text);
    }
    if (!swallowed && tool)
        tool->OnMouseMove(this, window, WindowToPicture(window), ShiftByte(shift));
    FlushDamagedRect();
}

void TPicFrame::FormMouseUp(TObject*, TMouseButton button, TShiftState shift, int x, int y)
{
    m_repeats->StopAutoScroll();
    // The release that ends a double click.
    if (button == mbLeft && m_doubleClicked)
    {
        // FormDblClick set the flag. FormMouseDown kept the second press from the tool, so its
        // release is kept back as well.
        m_doubleClicked = false;
        return;
    }
    // While the left or right button is still down the action goes on; the tool hears only of the
    // release that leaves neither pressed.
    if (shift.Contains(ssLeft) || shift.Contains(ssRight))
        return;
    const GPoint window(x, y);
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnMouseUp(this, window, WindowToPicture(window), ShiftByte(shift), int(button));
    FlushDamagedRect();
    // Asked for again, since handling the release may have changed the tool in force.
    if (ToolMode* tool = CurrentTool(m_tools, true); tool && tool->CapturesMouse())
        ReleaseMouse();
    m_dragStarted = false;
    // Comes after OnMouseUp, so the pan tool still gets its own release. With Shift held it stays
    // lent after the button is up.
    if (button == mbMiddle && !shift.Contains(ssShift))
        ClearOverrideTool();
}

void TPicFrame::FormDblClick(TObject*)
{
    // The event carries no position, so the pointer is asked for it.
    const GPoint window = PointerInWindow();
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnDblClick(this, window, WindowToPicture(window));
    FlushDamagedRect();
    m_doubleClicked = true;
}

void TPicFrame::FormMouseWheel(TObject*, TShiftState, int wheelDelta, TPoint mousePos, bool& handled)
{
    handled = true;
    // Only the direction of the wheel counts, not how far it turned: from zoom 1 one event leads
    // to 1.3, and one the other way back to 1. StoreZoom keeps the result within its limits.
    const double factor = wheelDelta > 0 ? m_zoom * kWheelZoomStep : m_zoom * (1 / kWheelZoomStep);
    // The wheel event gives screen coordinates, unlike the other mouse events here.
    const GPoint window = ScreenToClient(GPoint(mousePos.x, mousePos.y));
    const bool adapt = Core::GetCore() && Core::GetCore()->GetAdaptWindowSize().Get();
    SetZoomAtPoint(factor, window, adapt);
}

void TPicFrame::MouseEnter()
{
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnMouseEnter(this);
    FlushDamagedRect();
}

void TPicFrame::MouseLeave()
{
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnMouseLeave(this);
    FlushDamagedRect();
}

void TPicFrame::CaptureEnter(TShiftState)
{
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnMouseEnterClient(this);
    FlushDamagedRect();
}

void TPicFrame::CaptureLeave(TShiftState)
{
    // Scrolling at the border belongs to a drag, which has lost its mouse here.
    m_repeats->StopAutoScroll();
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnMouseLeaveClient(this);
    FlushDamagedRect();
}

// ---- the lent tool and the pointer

void TPicFrame::SetOverrideTool(ToolModeId id)
{
    ToolModeSrv* tools = m_tools;
    if (!tools)
        return;
    ToolMode* tool = tools->GetCurrentMode(true);
    // Returns when this tool is in force already, chosen or lent, so nothing is lent on top of it.
    if (tool && tool->GetToolModeId() == id)
        return;
    tools->SetOverrideMode(id);
    // The new tool learns the pointer's position at once, without waiting for the mouse to move.
    SimulateMouseMove(true);
}

void TPicFrame::ClearOverrideTool()
{
    if (ToolModeSrv* tools = m_tools)
        tools->ClearOverrideMode();
    // The tool coming back gets the present position, as the pointer may have moved during the
    // loan.
    SimulateMouseMove(true);
}

void TPicFrame::SimulateMouseMove(bool flush)
{
    const GPoint window = PointerInWindow();
    // Goes straight to the tool, past FormMouseMove: no drag threshold, no status text and no
    // notice to the repeats. The shift state is the present one, as there is no event to take it
    // from.
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnMouseMove(this, window, WindowToPicture(window), ShiftByte(GetShiftState()));
    if (flush)
        FlushDamagedRect();
}

// ---- keys

bool TPicFrame::KeyDown(SkinKeyEvent& event)
{
    ToolMode* tool = CurrentTool(m_tools, true);
    if (!tool)
        return false;
    if (tool->AllowsSpacePan() && event.key == kKeySpace)
    {
        // BeginPan does nothing while a tool is lent, so the repeats of a held key that come here
        // do not lend it again. The key counts as handled even when no pan begins.
        BeginPan(event.shift);
        return true;
    }
    const bool handled =
        tool->OnKeyDown(this, ToolKeyInfo{event.key, event.firstPress, ShiftByte(event.shift)});
    FlushDamagedRect();
    return handled;
}

bool TPicFrame::KeyUp(SkinKeyEvent& event)
{
    ToolMode* tool = CurrentTool(m_tools, true);
    if (!tool)
        return false;
    if (tool->AllowsSpacePan() && event.key == kKeySpace)
    {
        // With the middle button still down the pan goes on, and FormMouseUp ends it.
        if (!GetShiftState().Contains(ssMiddle))
            ClearOverrideTool();
        return true;
    }
    const bool handled = tool->OnKeyUp(this, ToolKeyInfo{event.key, false, ShiftByte(event.shift)});
    FlushDamagedRect();
    return handled;
}

// Decides in order, and the order matters: AltGr is tested before Alt and Ctrl, because Windows
// reports it as both and its characters would be lost to shortcuts.
bool TPicFrame::KeepsKey(uint16_t shortCut)
{
    const ToolMode* tool = CurrentTool(m_tools, true);
    if (!tool || !tool->IsEditing())
        return false;
    // The low byte is the virtual key; the flags for Shift, Ctrl and Alt lie above it.
    const int key = shortCut & 0xFF;
    // The function keys stay the program's (help, whole picture, full screen).
    if (key >= VK_F1 && key <= VK_F24)
        return false;
    // AltGr types characters.
    if (GetKeyState(VK_RMENU) < 0)
        return true;
    // Alt with a key opens the menus.
    if (shortCut & scAlt)
        return false;
    // Plain and Shift keys all belong to the text. With Ctrl, the range VK_END to VK_DOWN covers
    // End, Home and the four arrows: Ctrl+Left is kept, while Ctrl+S and Ctrl+Page Up stay
    // shortcuts.
    if (!(shortCut & scCtrl))
        return true;
    // With Ctrl: confirming and the editing keys; other Ctrl keys stay shortcuts.
    return key == VK_RETURN || key == VK_BACK || (key >= VK_END && key <= VK_DOWN) || key == VK_INSERT ||
           key == VK_DELETE;
}

void TPicFrame::FormKeyPress(TObject*, char& key)
{
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnKeyPress(this, key);
}

void TPicFrame::FormShortCut(TWMKey& message, bool&)
{
    if (message.CharCode != kKeyKeypadMinus && message.CharCode != kKeyKeypadPlus)
        return;
    const GPoint window = PointerInWindow();
    // Only the client area is tested, not the picture's edges, so the point shown may lie outside
    // the picture.
    if (!Inside(GetSkinClientRect(), window) || !MainForm || !MainForm->StatusBar)
        return;
    const GPoint picture = WindowToPicture(window);
    GString text;
    text.Format("%d,%d", picture.x, picture.y);
    MainForm->StatusBar->SetCaption(text);
}

// ---- repeats and menus

void TPicFrame::SetSprayRepeat(bool on)
{
    m_repeats->SetSprayRepeat(on);
}

void TPicFrame::ShowLayerMenu(const GPoint& point, bool pointIsScreen)
{
    // The menus take screen coordinates; a window point is converted first.
    m_menus->ShowLayerMenu(pointIsScreen ? point : ClientToScreen(point));
}

void TPicFrame::ShowViewMenu(const GPoint& window)
{
    m_menus->ShowViewMenu(ClientToScreen(window));
}

void TPicFrame::RenameCurrentLayer()
{
    BV::Layer* layer = m_picture ? m_picture->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    GString label = LoadRStrGString(kNameLabel);
    label += ":";
    auto dialog = std::make_unique<TEditDlg>(nullptr, label, LoadRStrGString(kRenameCaption));
    dialog->SetText(layer->GetName());
    // A result other than 1 leaves the name as it was. The name is set on the layer directly,
    // without a picture action.
    if (dialog->RunModal() == 1)
        layer->SetName(dialog->GetText());
    // Refreshed after a cancelled dialog too, which changes nothing in the names.
    if (MainForm && MainForm->ObjectManager)
        MainForm->ObjectManager->Refresh();
}

// ---- drops

void TPicFrame::RegisterDropTargets()
{
    // The format name is tied to its key before the handler that uses it is added. The window
    // keeps ownership of both handlers, and BeforeClose revokes the drop target while they still
    // exist.
    RegisterClipboardFormatName(kDropLayerFormat, kLayerFormatName);
    AddDropTargetHandler(m_layerDropHandler.get());
    AddDropTargetHandler(m_bitmapDropHandler.get());
    RegisterDropTarget();
}

bool TPicFrame::DropData(int formatKey, void* data, size_t length, const POINTL* screen)
{
    if (!screen || !MainForm)
        return false;
    // From the screen to the window, then through scroll position and zoom to the picture, so the
    // layer lands under the pointer.
    const GPoint picture = WindowToPicture(ScreenToClient(GPoint(screen->x, screen->y)));
    return MainForm->Reactions().DropLayerOnWindow(this, formatKey, data, length, picture);
}
