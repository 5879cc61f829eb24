/*
 * Builds the two popup menus of a picture window once and shows them on request. The object menu
 * has a fixed part that begins with m_objectFromMaskItem; each ShowLayerMenu replaces the layer
 * items above that marker with those under the mouse. When the menu opens, ObjectMenuPopup enables
 * the fixed items by the command id in their tags. The actions look up the picture and the main
 * window when clicked, so the menus stay usable while these change.
 */
#include "PicFrameMenus.h"

#include "Core.h"
#include "EditCommands.h"
#include "Layer.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "TPopupMenu.h"
#include "ToolBarCommands.h"
#include "ViewCommands.h"

#include <algorithm>
#include <functional>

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

// The click handler drops the sender and calls the action. A null action leaves OnClick unset, as
// for items that only open a submenu.
TMenuItem* NewItem(TComponent* owner, int textId, std::function<void()> action)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(LoadRStr(textId));
    // Tested first because calling an empty std::function would throw on the click.
    if (action)
        item->OnClick = [action = std::move(action)](TObject*) { action(); };
    return item;
}

// A caption of a single dash is what makes the menu draw a dividing line.
TMenuItem* NewSeparator(TComponent* owner)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption("-");
    return item;
}

} // namespace

PicFrameMenus::PicFrameMenus(TPicFrame& frame) : m_frame(frame)
{
    BuildObjectMenu();
    BuildViewMenu();
}

PicFrameMenus::~PicFrameMenus() = default;

void PicFrameMenus::BuildObjectMenu()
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
    // Must stay the first item of the fixed part: ShowLayerMenu deletes everything above it, and
    // ObjectMenuPopup starts from it.
    m_objectFromMaskItem =
        add(root,
            NewItem(menu, kObjectFromMaskText,
                    [this]
                    {
                        BV::Picture* picture = m_frame.GetPicture();
                        // The order matters: the mover tool is selected only after an object was
                        // really made from the selection.
                        if (picture && PictureCommands::CreateObjectFromSelection(*picture) && MainForm)
                            MainForm->ToolBars().SelectMoverTool();
                    }),
            76);
    add(root, NewSeparator(menu), -1);
    // Turns a member function of EditCommands into a menu action. The main window is looked up at
    // the click and passed as the sender; without one the click does nothing.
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
    // ObjectMenuPopup visits the root's items only, so command 65 on this item governs the whole
    // submenu and its entries carry -1.
    TMenuItem* paste = add(root, NewItem(menu, kPasteText, nullptr), 65);
    add(paste, NewItem(menu, kPasteAsObjectText, main(&EditCommands::EditPaste1Execute)), -1);
    add(paste, NewItem(menu, kPasteInNewImageText, main(&EditCommands::PastePicItemClick)), -1);
    add(paste, NewItem(menu, kPasteAsObjectInNewPictureText, main(&EditCommands::PastePicObjItemClick)), -1);
    add(root, NewSeparator(menu), -1);
    add(root, NewItem(menu, kRenameText, [this] { m_frame.RenameCurrentLayer(); }), -1);
    // Duplicate, delete and merge take their handlers when the object commands come.
    add(root, NewItem(menu, kDuplicateText, nullptr), 78);
    TMenuItem* arrange = add(root, NewItem(menu, kArrangeText, nullptr), 80);
    // The number is the kind of move handed to ChangeLayerOrder, as the four entries below pair
    // them: 0 to front, 1 to back, 2 one to front, 3 one to back. The current layer is read at the
    // click, not when the menu is built.
    const auto order = [this](unsigned char how)
    {
        return [this, how]
        {
            if (BV::Picture* picture = m_frame.GetPicture())
                PictureCommands::ChangeLayerOrder(*picture, picture->GetCurrentLayerIndex(), how);
        };
    };
    add(arrange, NewItem(menu, kToFrontText, order(0)), -1);
    add(arrange, NewItem(menu, kToBackText, order(1)), -1);
    add(arrange, NewItem(menu, kOneToFrontText, order(2)), -1);
    add(arrange, NewItem(menu, kOneToBackText, order(3)), -1);
    add(root, NewItem(menu, kDeleteText, nullptr), 79);
    add(root, NewItem(menu, kMergeText, nullptr), 81);
    add(root, NewItem(menu, kMergeAllText, nullptr), 82);
    // Command states change while the menu is built only once, so they are asked for each time it
    // opens.
    menu->OnPopup = [this](TObject*) { ObjectMenuPopup(); };
}

// Starts at the marker because layer items carry layer indices in their tags. With two layers and
// a separator above it the marker is at 3; starting at 0 would take layer indices as command ids.
// Should the marker not be found, IndexOf's negative result is raised to 0.
void PicFrameMenus::ObjectMenuPopup()
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    TMenuItem* root = m_objectMenu->GetItems();
    // The layer items above the menu's own have no command.
    for (int i = std::max(root->IndexOf(m_objectFromMaskItem), 0); i < root->GetCount(); ++i)
    {
        TMenuItem* item = root->GetItem(i);
        const intptr_t command = item->GetTag();
        // Without a session service every item that has a command is enabled; items tagged -1 keep
        // their state.
        if (command >= 0)
            item->SetEnabled(!sessions || sessions->IsCommandEnabled(BV::CommandID(command)));
    }
}

// These items get no command tags and the menu no OnPopup handler, so nothing here changes their
// enabled state.
void PicFrameMenus::BuildViewMenu()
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

// Rebuilds the layer items for the given screen point, then opens the menu. It opens without a
// picture too, with the fixed part alone.
void PicFrameMenus::ShowLayerMenu(const GPoint& screen)
{
    TMenuItem* root = m_objectMenu->GetItems();
    // The layer items and their separator of the last call.
    while (root->GetCount() > 0 && root->GetItem(0) != m_objectFromMaskItem)
    {
        // The pointer is taken before the item leaves the list, since it is needed afterwards to
        // free the item.
        TMenuItem* old = root->GetItem(0);
        root->Delete(0);
        delete old;
    }
    if (BV::Picture* picture = m_frame.GetPicture())
    {
        // Screen to window to picture: GetLayersAt is asked in picture coordinates.
        const GPoint point = m_frame.WindowToPicture(m_frame.ScreenToClient(screen));
        int inserted = 0;
        for (BV::Layer* layer : picture->GetLayersAt(point))
        {
            // The click handler keeps this index rather than the layer pointer, and fetches the
            // picture again when it runs.
            const int index = picture->IndexOfLayer(layer);
            if (index < 0)
                continue;
            auto* item = new TMenuItem(m_objectMenu.get());
            item->SetCaption(AnsiString(layer->GetName().GetData()));
            item->SetTag(index);
            item->OnClick = [this, index](TObject*)
            {
                if (BV::Picture* current = m_frame.GetPicture())
                    current->SetCurrentLayer(index);
            };
            // Counting up keeps the order of GetLayersAt and leaves the separator's place in
            // inserted: two layers go to 0 and 1, the separator to 2, and the marker moves to 3.
            root->Insert(inserted++, item);
        }
        // With no layer under the point there is no separator, so the menu does not begin with a
        // stray line.
        if (inserted > 0)
        {
            TMenuItem* separator = NewSeparator(m_objectMenu.get());
            separator->SetTag(-1);
            root->Insert(inserted, separator);
        }
    }
    m_objectMenu->Popup(screen.x, screen.y);
}

void PicFrameMenus::ShowViewMenu(const GPoint& screen)
{
    // Nothing to refresh first; the view menu stays as the constructor built it.
    m_viewMenu->Popup(screen.x, screen.y);
}
