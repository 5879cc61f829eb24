// The picture window's input: mouse, wheel and keys go to the current tool; the window itself pans
// while the middle button or the space bar is held, keeps a drag threshold, scrolls at its border
// during a tool's drag, repeats a held spray brush, shows the object and view menus and takes drops.
#include "TPicFrame.h"

#include "Brush.h"
#include "Core.h"
#include "EditCommands.h"
#include "GClipboardFormat.h"
#include "GTimer.h"
#include "GcStatusBar.h"
#include "Layer.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PictureReactions.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "TEditDlg.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "TObjectManager.h"
#include "ToolBarCommands.h"
#include "ToolMode.h"
#include "ToolModeSrv.h"
#include "ViewCommands.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{

// Object menu strings and the commands that enable its items.
constexpr int kObjectFromMaskText = 49822;
constexpr int kCutText = 49257;
constexpr int kCopyText = 49654;
constexpr int kPasteText = 49436;
constexpr int kPasteAsObjectText = 49219;
constexpr int kPasteInNewImageText = 49602;
constexpr int kPasteAsObjectInNewPictureText = 49221;
constexpr int kRenameText = 50106;
constexpr int kDuplicateText = 49409;
constexpr int kArrangeText = 49227;
constexpr int kToFrontText = 49777;
constexpr int kToBackText = 49773;
constexpr int kOneToFrontText = 49451;
constexpr int kOneToBackText = 49452;
constexpr int kDeleteText = 49700;
constexpr int kMergeText = 49432;
constexpr int kMergeAllText = 49209;
// View menu strings.
constexpr int kEntireImageText = 49529;
constexpr int kActualPixelsText = 50277;
constexpr int kZoomInText = 49443;
constexpr int kZoomInHint = 49444;
constexpr int kZoomOutText = 49266;
constexpr int kZoomOutHint = 49267;
// The rename dialog.
constexpr int kRenameCaption = 50299;
constexpr int kNameLabel = 49781;

constexpr int kKeySpace = 32;
constexpr int kKeyKeypadPlus = 107;
constexpr int kKeyKeypadMinus = 109;
constexpr const char* kLayerFormatName = "Brovista Layer 1.0";

ToolMode* CurrentTool(ToolModeSrv* tools, bool withOverride)
{
    return tools ? tools->GetCurrentMode(withOverride) : nullptr;
}

bool IsOverrideSet(ToolModeSrv* tools)
{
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
    for (const auto& b : kBits)
        if (shift.Contains(b.flag))
            byte |= b.bit;
    return byte;
}

bool Inside(const GRect& r, const GPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

GRect Shrunk(const GRect& r, int by)
{
    return GRect(r.left + by, r.top + by, r.right - by, r.bottom - by);
}

TMenuItem* NewItem(TComponent* owner, int textId, std::function<void()> action)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(LoadRStr(textId));
    if (action)
        item->OnClick = [action = std::move(action)](TObject*) { action(); };
    return item;
}

TMenuItem* NewSeparator(TComponent* owner)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption("-");
    return item;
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
    SetControlStyle(GetControlStyle() | csDoubleClicks);

    m_autoScrollTimer = std::make_unique<GTimer>(
        new GFunctor1_void<TPicFrame, GTimer*>(this, &TPicFrame::AutoScrollTimer), kAutoScrollInterval);
    m_sprayTimer = std::make_unique<GTimer>(
        new GFunctor1_void<TPicFrame, GTimer*>(this, &TPicFrame::SprayTimer), kSprayInterval);
    m_layerDropHandler = std::make_unique<PicFrameDropBVLayer1Handler>(this);
    m_bitmapDropHandler = std::make_unique<PicFrameDropDIBHandler>(this);
    BuildObjectMenu();
    BuildViewMenu();
}

GPoint TPicFrame::PointerInWindow()
{
    POINT screen{};
    ::GetCursorPos(&screen);
    return ScreenToClient(GPoint(screen.x, screen.y));
}

// ---- mouse

void TPicFrame::FormMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y)
{
    FocusWindow();
    // The second press of a double click: the double click has had its own event.
    if (shift.Contains(ssDouble))
        return;
    if (button == mbMiddle)
        BeginPan(shift);
    ToolMode* tool = CurrentTool(m_tools, true);
    if (tool && tool->CapturesMouse())
        CaptureMouse();
    const GPoint window(x, y);
    if (tool)
        tool->OnMouseDown(this, window, WindowToPicture(window), ShiftByte(shift), int(button));
    m_mouseDownPoint = window;
    FlushDamagedRect();
}

void TPicFrame::BeginPan(TShiftState shift)
{
    if (shift.Contains(ssLeft) || shift.Contains(ssRight) || IsOverrideSet(m_tools))
        return;
    SetOverrideTool(kPanTool);
}

void TPicFrame::FormMouseMove(TObject*, TShiftState shift, int x, int y)
{
    m_lastMoveTime = ::GetTickCount();
    const GPoint window(x, y);
    ToolMode* tool = CurrentTool(m_tools, true);
    if (tool && tool->IsDragging())
    {
        const GRect client = GetSkinClientRect();
        if (Inside(client, window) && !Inside(Shrunk(client, kAutoScrollBorder), window))
        {
            m_autoScrollPoint = window;
            m_autoScrollTimer->Start();
        }
        else
            m_autoScrollTimer->Stop();
    }
    bool swallowed = false;
    if ((shift.Contains(ssLeft) || shift.Contains(ssMiddle)) && tool && tool->HasDragThreshold() &&
        !m_dragStarted)
    {
        const GRect still(m_mouseDownPoint.x - kDragThreshold, m_mouseDownPoint.y - kDragThreshold,
                          m_mouseDownPoint.x + kDragThreshold, m_mouseDownPoint.y + kDragThreshold);
        if (Inside(still, window))
            swallowed = true;
        else
            m_dragStarted = true;
    }
    // The picture point under the pointer, as every tool's status text begins; a tool may put more.
    const GPoint point = WindowToPicture(window);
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
    m_autoScrollTimer->Stop();
    // The release that ends a double click.
    if (button == mbLeft && m_doubleClicked)
    {
        m_doubleClicked = false;
        return;
    }
    if (shift.Contains(ssLeft) || shift.Contains(ssRight))
        return;
    const GPoint window(x, y);
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnMouseUp(this, window, WindowToPicture(window), ShiftByte(shift), int(button));
    FlushDamagedRect();
    if (ToolMode* tool = CurrentTool(m_tools, true); tool && tool->CapturesMouse())
        ReleaseMouse();
    m_dragStarted = false;
    if (button == mbMiddle && !shift.Contains(ssShift))
        ClearOverrideTool();
}

void TPicFrame::FormDblClick(TObject*)
{
    const GPoint window = PointerInWindow();
    if (ToolMode* tool = CurrentTool(m_tools, true))
        tool->OnDblClick(this, window, WindowToPicture(window));
    FlushDamagedRect();
    m_doubleClicked = true;
}

void TPicFrame::FormMouseWheel(TObject*, TShiftState, int wheelDelta, TPoint mousePos, bool& handled)
{
    handled = true;
    const double factor = wheelDelta > 0 ? m_zoom * kWheelZoomStep : m_zoom * (1 / kWheelZoomStep);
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
    m_autoScrollTimer->Stop();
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
    if (tool && tool->GetToolModeId() == id)
        return;
    tools->SetOverrideMode(id);
    SimulateMouseMove(true);
}

void TPicFrame::ClearOverrideTool()
{
    if (ToolModeSrv* tools = m_tools)
        tools->ClearOverrideMode();
    SimulateMouseMove(true);
}

void TPicFrame::SimulateMouseMove(bool flush)
{
    const GPoint window = PointerInWindow();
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
        if (!GetShiftState().Contains(ssMiddle))
            ClearOverrideTool();
        return true;
    }
    const bool handled = tool->OnKeyUp(this, ToolKeyInfo{event.key, false, ShiftByte(event.shift)});
    FlushDamagedRect();
    return handled;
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
    if (!Inside(GetSkinClientRect(), window) || !MainForm || !MainForm->StatusBar)
        return;
    const GPoint picture = WindowToPicture(window);
    GString text;
    text.Format("%d,%d", picture.x, picture.y);
    MainForm->StatusBar->SetCaption(text);
}

// ---- timers

bool TPicFrame::IsAutoScrolling() const
{
    return m_autoScrollTimer && m_autoScrollTimer->IsRunning();
}

bool TPicFrame::IsSprayRepeating() const
{
    return m_sprayTimer && m_sprayTimer->IsRunning();
}

void TPicFrame::SetSprayRepeat(bool on)
{
    if (on)
        m_sprayTimer->Start();
    else
        m_sprayTimer->Stop();
}

void TPicFrame::AutoScrollTimer(GTimer*)
{
    AutoScrollTick();
}

void TPicFrame::SprayTimer(GTimer*)
{
    SprayRepeatTick();
}

void TPicFrame::AutoScrollTick()
{
    ToolMode* tool = CurrentTool(m_tools, false);
    if (!tool || !tool->IsDragging())
    {
        m_autoScrollTimer->Stop();
        return;
    }
    const GRect inner = Shrunk(GetSkinClientRect(), kAutoScrollBorder);
    const GPoint& p = m_autoScrollPoint;
    const int dx = p.x < inner.left ? p.x - inner.left : p.x < inner.right ? 0 : p.x - inner.right;
    const int dy = p.y < inner.top ? p.y - inner.top : p.y < inner.bottom ? 0 : p.y - inner.bottom;
    const auto inBand = [](int d) { return std::abs(d) >= 1 && std::abs(d) <= kAutoScrollBorder; };
    if (!inBand(dx) && !inBand(dy))
        return;
    const GPoint positions = GetScrollPositions();
    ScrollTo(GPoint(positions.x + dx, positions.y + dy));
    UpdateWindow();
    InvalidateAll();
    DrawOverlays();
    SimulateMouseMove(true);
}

void TPicFrame::SprayRepeatTick()
{
    ToolMode* tool = CurrentTool(m_tools, false);
    // The spray value belongs to the panels' brushes; a brush of another kind never repeats.
    Brush* brush = tool ? dynamic_cast<Brush*>(tool->GetToolBrush()) : nullptr;
    if (!m_picture || !brush)
        return;
    const TShiftState buttons = GetShiftState();
    if (!buttons.Contains(ssLeft) && !buttons.Contains(ssRight))
        return;
    const int spray = brush->GetSpray();
    if (spray == 0)
        return;
    const auto interval = uint32_t(10000 / (int64_t(spray) * spray));
    const uint32_t now = ::GetTickCount();
    if (now - m_lastMoveTime < interval)
        return;
    m_lastMoveTime = now;
    brush->ResetStrokePos();
    SimulateMouseMove(true);
}

// ---- menus

void TPicFrame::BuildObjectMenu()
{
    m_objectMenu = std::make_unique<TPopupMenu>(nullptr);
    TPopupMenu* menu = m_objectMenu.get();
    TMenuItem* root = menu->GetItems();
    // Each item with the command that enables it; -1 for always.
    const auto add = [&](TMenuItem* parent, TMenuItem* item, int command)
    {
        item->SetTag(command);
        parent->Add(item);
        return item;
    };
    m_objectFromMaskItem =
        add(root,
            NewItem(menu, kObjectFromMaskText,
                    [this]
                    {
                        if (m_picture && PictureCommands::CreateObjectFromSelection(*m_picture) && MainForm)
                            MainForm->ToolBars().SelectMoverTool();
                    }),
            76);
    add(root, NewSeparator(menu), -1);
    const auto main = [](void (EditCommands::*command)(TObject*))
    {
        return [command]
        {
            if (MainForm)
                (MainForm->Edit().*command)(MainForm);
        };
    };
    add(root, NewItem(menu, kCutText, main(&EditCommands::CutItemClick)), 63);
    add(root, NewItem(menu, kCopyText, main(&EditCommands::EditCopy1Execute)), 64);
    TMenuItem* paste = add(root, NewItem(menu, kPasteText, nullptr), 65);
    add(paste, NewItem(menu, kPasteAsObjectText, main(&EditCommands::EditPaste1Execute)), -1);
    add(paste, NewItem(menu, kPasteInNewImageText, main(&EditCommands::PastePicItemClick)), -1);
    add(paste, NewItem(menu, kPasteAsObjectInNewPictureText, main(&EditCommands::PastePicObjItemClick)), -1);
    add(root, NewSeparator(menu), -1);
    add(root, NewItem(menu, kRenameText, [this] { RenameCurrentLayer(); }), -1);
    // Duplicate, delete and merge take their handlers when the object commands come.
    add(root, NewItem(menu, kDuplicateText, nullptr), 78);
    TMenuItem* arrange = add(root, NewItem(menu, kArrangeText, nullptr), 80);
    const auto order = [this](unsigned char how)
    {
        return [this, how]
        {
            if (m_picture)
                PictureCommands::ChangeLayerOrder(*m_picture, m_picture->GetCurrentLayerIndex(), how);
        };
    };
    add(arrange, NewItem(menu, kToFrontText, order(0)), -1);
    add(arrange, NewItem(menu, kToBackText, order(1)), -1);
    add(arrange, NewItem(menu, kOneToFrontText, order(2)), -1);
    add(arrange, NewItem(menu, kOneToBackText, order(3)), -1);
    add(root, NewItem(menu, kDeleteText, nullptr), 79);
    add(root, NewItem(menu, kMergeText, nullptr), 81);
    add(root, NewItem(menu, kMergeAllText, nullptr), 82);
    menu->OnPopup = [this](TObject*) { ObjectMenuPopup(); };
}

void TPicFrame::ObjectMenuPopup()
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    TMenuItem* root = m_objectMenu->GetItems();
    // The layer items above the menu's own have no command.
    for (int i = std::max(root->IndexOf(m_objectFromMaskItem), 0); i < root->GetCount(); ++i)
    {
        TMenuItem* item = root->GetItem(i);
        const intptr_t command = item->GetTag();
        if (command >= 0)
            item->SetEnabled(!sessions || sessions->IsCommandEnabled(BV::CommandID(command)));
    }
}

void TPicFrame::BuildViewMenu()
{
    m_viewMenu = std::make_unique<TPopupMenu>(nullptr);
    TPopupMenu* menu = m_viewMenu.get();
    TMenuItem* root = menu->GetItems();
    const auto main = [](void (ViewCommands::*command)(TObject*))
    {
        return [command]
        {
            if (MainForm)
                (MainForm->View().*command)(MainForm);
        };
    };
    root->Add(NewItem(menu, kEntireImageText, main(&ViewCommands::ViewAllItemClick)));
    root->Add(NewItem(menu, kActualPixelsText, main(&ViewCommands::Zoom100ButtonClick)));
    TMenuItem* zoomIn = NewItem(menu, kZoomInText, main(&ViewCommands::ZoomInItemClick));
    zoomIn->SetHint(LoadRStr(kZoomInHint));
    root->Add(zoomIn);
    TMenuItem* zoomOut = NewItem(menu, kZoomOutText, main(&ViewCommands::ZoomOutItemClick));
    zoomOut->SetHint(LoadRStr(kZoomOutHint));
    root->Add(zoomOut);
}

void TPicFrame::ShowLayerMenu(const GPoint& point, bool pointIsScreen)
{
    const GPoint screen = pointIsScreen ? point : ClientToScreen(point);
    TMenuItem* root = m_objectMenu->GetItems();
    // The layer items and their separator of the last call.
    while (root->GetCount() > 0 && root->GetItem(0) != m_objectFromMaskItem)
    {
        TMenuItem* old = root->GetItem(0);
        root->Delete(0);
        delete old;
    }
    if (m_picture)
    {
        const GPoint picture = WindowToPicture(ScreenToClient(screen));
        int inserted = 0;
        for (BV::Layer* layer : m_picture->GetLayersAt(picture))
        {
            const int index = m_picture->IndexOfLayer(layer);
            if (index < 0)
                continue;
            auto* item = new TMenuItem(m_objectMenu.get());
            item->SetCaption(AnsiString(layer->GetName().GetData()));
            item->SetTag(index);
            item->OnClick = [this, index](TObject*)
            {
                if (m_picture)
                    m_picture->SetCurrentLayer(index);
            };
            root->Insert(inserted++, item);
        }
        if (inserted > 0)
        {
            TMenuItem* separator = NewSeparator(m_objectMenu.get());
            separator->SetTag(-1);
            root->Insert(inserted, separator);
        }
    }
    m_objectMenu->Popup(screen.x, screen.y);
}

void TPicFrame::ShowViewMenu(const GPoint& window)
{
    const GPoint screen = ClientToScreen(window);
    m_viewMenu->Popup(screen.x, screen.y);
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
    if (dialog->RunModal() == 1)
        layer->SetName(dialog->GetText());
    if (MainForm && MainForm->ObjectManager)
        MainForm->ObjectManager->Refresh();
}

// ---- drops

void TPicFrame::RegisterDropTargets()
{
    RegisterClipboardFormatName(kDropLayerFormat, kLayerFormatName);
    AddDropTargetHandler(m_layerDropHandler.get());
    AddDropTargetHandler(m_bitmapDropHandler.get());
    RegisterDropTarget();
}

bool TPicFrame::DropData(int formatKey, void* data, size_t length, const POINTL* screen)
{
    if (!screen || !MainForm)
        return false;
    const GPoint picture = WindowToPicture(ScreenToClient(GPoint(screen->x, screen->y)));
    return MainForm->Reactions().DropLayerOnWindow(this, formatKey, data, length, picture);
}
