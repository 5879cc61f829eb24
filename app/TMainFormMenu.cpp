// The main window's menu tree and the texts of its items.
#include "TMainForm.h"

#include "CommandStates.h"
#include "Core.h"
#include "EditCommands.h"
#include "FileCommands.h"
#include "HasLocalScanDevice.h"
#include "ImportCommands.h"
#include "PanelCommands.h"
#include "PictureMenuCommands.h"
#include "PrintCommands.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ServiceLinks.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TOpenDialog.h"
#include "TSaveDialog.h"
#include "TThread.h"
#include "TutorCommands.h"
#include "UnbuiltCommands.h"
#include "ViewCommands.h"
#include "WindowsMenu.h"
#include "windows.h"

#include <memory>

#include <span>
#include <vector>

namespace
{

// An item's command: a command of the form or of one of its command objects.
using Handler = void (*)(TMainForm&, TObject*);

// Maps a command class to the object of the form that carries out its methods; On calls it when an
// item is clicked. The general template has no body, so a command class used in the table needs a
// specialization here, otherwise the program does not link.
template <class Commands> Commands& CommandsOf(TMainForm& form);
template <> TMainForm& CommandsOf(TMainForm& form)
{
    return form;
}
template <> FileCommands& CommandsOf(TMainForm& form)
{
    return form.Files();
}
template <> PrintCommands& CommandsOf(TMainForm& form)
{
    // The print commands hang below the file commands, so this is the one lookup that takes two
    // steps.
    return form.Files().Print();
}
template <> ViewCommands& CommandsOf(TMainForm& form)
{
    return form.View();
}
template <> WindowsMenu& CommandsOf(TMainForm& form)
{
    return form.Windows();
}
template <> PanelCommands& CommandsOf(TMainForm& form)
{
    return form.Panels();
}
template <> EditCommands& CommandsOf(TMainForm& form)
{
    return form.Edit();
}
template <> PictureMenuCommands& CommandsOf(TMainForm& form)
{
    return form.PictureMenu();
}
template <> CommandStates& CommandsOf(TMainForm& form)
{
    return form.States();
}
template <> ImportCommands& CommandsOf(TMainForm& form)
{
    return form.Imports();
}
template <> TutorCommands& CommandsOf(TMainForm& form)
{
    return form.TaskAssistant();
}

// Left undefined on purpose of the type check: a method whose signature is not void(TObject*)
// matches no specialization and is refused by the compiler when On names it.
template <class Method> struct CommandsOfMethod;
// Takes the class out of the member pointer's type: &FileCommands::FileOpen1Execute gives
// FileCommands. For an inherited method the type names the base class that declares it, so then
// the base is what needs a CommandsOf specialization.
template <class Commands> struct CommandsOfMethod<void (Commands::*)(TObject*)>
{
    using Type = Commands;
};

// The handler that runs the method on the form's object it belongs to.
template <auto method> void On(TMainForm& form, TObject* sender)
{
    (CommandsOf<typename CommandsOfMethod<decltype(method)>::Type>(form).*method)(sender);
}

// Separate bits that are combined with |: kHidden | kDots on LoadLayerMI is 5. CreateMenuTree
// reads the first two, SetMenuTexts the third.
enum : unsigned
{
    // The item is still created and named, so code can find it later and show it, as SetMenuTexts
    // does with TutorialVideoMI.
    kHidden = 1,
    // A starting state only; EnableScanMenuItems later switches the two scan items that carry it.
    kDisabled = 2,
    kDots = 4, // the caption's string is followed by "..."
};

// One item of the form's menu tree. Items with a caption id take that string as their caption;
// the others keep the design text. A separator has no name and the design text "-".
struct MenuEntry
{
    // 0 is an entry of the menu bar, 1 an item in its menu, 2 an item in a submenu. A parent
    // stands before its children, and the depth may grow by at most one from an entry to the next,
    // because CreateMenuTree keeps just the chain of open parents.
    int depth;
    // The component name by which SetMenuTexts, FindMenuItem and UnbuiltCommands know the item.
    // Renaming one here means changing the places that look it up too, since a failed lookup is
    // passed over silently.
    const char* name;
    const char* design;
    int captionId;
    int hintId;
    TShortCut shortCut;
    unsigned flags;
    // Null gives an item without a click handler, as for separators and the heads of submenus. A
    // null handler does not grey the item by itself; kDisabled and UnbuiltCommands decide that.
    Handler onClick;
};

// These helpers join modifier bits and a Windows virtual key code in one value. Letters must be
// written as capitals, because the key code of a letter equals its capital character: 'N' is the N
// key, while 'n' is the code of the decimal key on the numeric pad.
constexpr TShortCut Ctrl(int key)
{
    return static_cast<TShortCut>(scCtrl | key);
}
constexpr TShortCut Shift(int key)
{
    return static_cast<TShortCut>(scShift | key);
}
constexpr TShortCut Alt(int key)
{
    return static_cast<TShortCut>(scAlt | key);
}
constexpr TShortCut CtrlShift(int key)
{
    return static_cast<TShortCut>(scCtrl | scShift | key);
}

// The form's menu as designed, in menu order. The handlers of commands that are not built yet
// are left empty; their items are in place, disabled (UnbuiltCommands), and take their handlers
// when the commands come.
const MenuEntry kMenuTree[] = {
    {0, "FileMI", "&Datei", 49356, 0, 0, 0, On<&CommandStates::FileMIClick>},
    {1, "FileNewItem", "&Neu", 49790, 0, Ctrl('N'), 0, On<&FileCommands::FileNew1Execute>},
    {1, "FileOpenItem", "Ö&ffnen", 49856, 0, Ctrl('O'), kDots, On<&FileCommands::FileOpen1Execute>},
    {1, "SearchImageMI", "Suchen", 49412, 0, 0, kDots, On<&WindowsMenu::SearchImageItemClick>},
    {1, "MRUFilesMI", "Zuletzt geöffnete Dateien", 49676, 0, 0, 0, nullptr},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "OpenWithMasterAppMI", "Bild mit Master öffnen...", 0, 0, 0, kHidden, nullptr},
    {1, "OptimizeWithMasterAppMI", "Bild mit Master optimieren...", 0, 0, 0, kHidden, nullptr},
    {1, "OpenWithBrovistaMI", "Bild mit Brovista öffnen...", 0, 0, 0, kHidden, nullptr},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "FileCloseItem", "S&chließen", 49989, 0, 0, 0, On<&FileCommands::FileClose1Execute>},
    {1, "FileSaveItem", "&Speichern", 50032, 0, Ctrl('S'), 0, On<&FileCommands::FileSaveItemClick>},
    {1, "FileSaveAsItem", "Speichern &unter...", 50034, 0, Ctrl('U'), 0,
     On<&FileCommands::FileSaveAsItemClick>},
    {1, "JPEGWizardItem", "Für das Internet speichern", 49522, 50037, Alt('I'), kDots,
     On<&FileCommands::JPEGWizardItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "PicMergeItem", "Panoramabilder erstellen", 49880, 0, 0, kDots, On<&FileCommands::PicMergeItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "FileCaptureItem", "Bildschirmfoto", 50000, 0, 0, kDots, On<&ImportCommands::FileCaptureItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "TWAINItem", "TWAIN", 50093, 0, 0, 0, nullptr},
    {2, "SelectSourceItem", "Quelle wählen...", 49919, 49920, CtrlShift('Q'), kDisabled,
     On<&ImportCommands::SelectSourceItemClick>},
    {2, "ScanItem", "Einlesen...", 49440, 49441, Ctrl('Q'), kDisabled, On<&ImportCommands::ScanItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "BatchItem", "Stapelverarbeitung", 50046, 0, 0, kDots, On<&TMainForm::BatchItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "PrintItem", "&Drucken", 49401, 49403, Ctrl('P'), kDots, On<&PrintCommands::PrintItemClick>},
    {1, "LayoutPrintItem", "Mehrere Bilder drucken", 49745, 0, 0, kDots,
     On<&PrintCommands::LayoutPrintItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "PrefsItem", "Einstellungen", 49217, 49457, 0, kDots, On<&TMainForm::PrefsItemClick>},
    {1, "HQRenderingMI", "Hohe Darstellungsqualität", 0, 0, 0, kHidden,
     On<&ViewCommands::HQRenderingMIClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "ViewerAboutMI", "Über...", 0, 0, 0, kHidden, On<&TMainForm::HelpAbout1Execute>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "FileExitItem", "&Beenden", 49273, 49274, 0, 0, On<&FileCommands::FileExit1Execute>},

    {0, "EditMI", "&Bearbeiten", 49272, 0, 0, 0, On<&CommandStates::EditMIClick>},
    {1, "UndoItem", "&Rückgängig", 49969, 0, Ctrl('Z'), kDisabled, On<&EditCommands::UndoItemClick>},
    {1, "RedoItem", "&Wiederherstellen", 50187, 0, Ctrl('Y'), kDisabled, On<&EditCommands::RedoItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "CutItem", "&Ausschneiden", 49257, 49258, Ctrl('X'), 0, On<&EditCommands::CutItemClick>},
    {1, "CopyItem", "&Kopieren", 49654, 49657, Ctrl('C'), 0, On<&EditCommands::EditCopy1Execute>},
    {1, "PasteMenu", "&Einfügen", 49436, 0, 0, 0, nullptr},
    {2, "PasteObjItem", "Als Objekt", 49219, 49220, Ctrl('V'), 0, On<&EditCommands::EditPaste1Execute>},
    {2, "PastePicItem", "In neues Bild", 49602, 49603, CtrlShift('V'), 0,
     On<&EditCommands::PastePicItemClick>},
    {2, "PastePicObjItem", "Als Objekt in neues Bild", 49221, 0, 0, 0,
     On<&EditCommands::PastePicObjItemClick>},
    {1, "DeleteMI", "Löschen", 49700, 0, 0, kHidden, nullptr},
    {1, nullptr, "-", 0, 0, 0, kHidden, nullptr},
    {1, "ClearClipboardMI", "Zwischenablage leeren", 50224, 0, 0, kHidden, nullptr},

    {0, "PictureMI", "B&ild", 49297, 0, 0, 0, On<&CommandStates::PictureMIClick>},
    {1, "PicRotFlipItem", "Drehen/Spiegeln", 49397, 0, 0, 0, nullptr},
    {2, "PicRotateItem", "Frei drehen", 49517, 49395, Ctrl('R'), kDots,
     On<&PictureMenuCommands::PicRotateItemClick>},
    {2, "Pic90LeftItem", "90° Drehung links", 49175, 49176, Shift('W'), 0,
     On<&PictureMenuCommands::Pic90LeftItemClick>},
    {2, "Pic90RightItem", "90° Drehung rechts", 49177, 49178, Shift('R'), 0,
     On<&PictureMenuCommands::Pic90RightItemClick>},
    {2, "Pic180Item", "180° Drehung", 49179, 49180, Shift('E'), 0, On<&PictureMenuCommands::Pic180ItemClick>},
    {2, nullptr, "-", 0, 0, 0, 0, nullptr},
    {2, "PicFlipHorzItem", "Horizontal spiegeln", 49585, 49587, Ctrl('M'), 0,
     On<&PictureMenuCommands::PicFlipHorzItemClick>},
    {2, "PicFlipVertItem", "Vertikal spiegeln", 50147, 50149, Ctrl('J'), 0,
     On<&PictureMenuCommands::PicFlipVertItemClick>},
    {1, "CropToMaskItem", "Auf Maske zuschneiden", 49284, 49285, Shift('C'), 0,
     On<&PictureMenuCommands::CropToMaskItemClick>},
    {1, "PicResizeItem", "Skalieren", 50015, 50017, Shift('S'), kDots,
     On<&PictureMenuCommands::PicResizeItemClick>},
    {1, "PageSizeItem", "Seitenformat", 50005, 50009, Shift('P'), kDots,
     On<&PictureMenuCommands::PageSizeItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "PicWallpaperItem", "Als Hintergrundbild", 49218, 0, 0, 0, nullptr},
    {2, "PicWallpaperCenter", "Zentriert", 50214, 0, 0, 0, On<&PictureMenuCommands::PicWallpaperCenterClick>},
    {2, "PicWallpaperTile", "Nebeneinander", 49783, 0, 0, 0,
     On<&PictureMenuCommands::PicWallpaperCenterClick>},
    {2, "PicWallpaperStretch", "Gestreckt", 50061, 0, 0, 0,
     On<&PictureMenuCommands::PicWallpaperCenterClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "AutoContrastMI", "Auto-Belichtung", 50294, 0, 0, 0, On<&ViewCommands::AutoContrastMIClick>},
    {1, "AutoColorMI", "Auto-Farbe", 50295, 0, 0, 0, On<&ViewCommands::OnAutoColorMIClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "HistogramItem", "Histogramm", 49574, 49576, Ctrl('H'), kDots,
     On<&PictureMenuCommands::HistogramItemClick>},
    {1, "PicInfoItem", "Bildinformation", 49321, 49322, 0, kDots, On<&PictureMenuCommands::PicInfoItemClick>},

    {0, "LayerMI", "&Objekt", 49816, 0, 0, 0, On<&CommandStates::LayerMIClick>},
    {1, "ObjCreateItem", "Erzeugen", 49468, 0, 0, 0, nullptr},
    {2, "MaskToObjItem", "Aus Maske", 49247, 49823, Ctrl(VK_UP), 0,
     On<&PictureMenuCommands::MaskToObjItemClick>},
    {2, "PicToObjItem", "Aus Bild", 49246, 49821, 0, 0, On<&PictureMenuCommands::PicToObjItemClick>},
    {1, "DuplObjItem", "Duplizieren", 49409, 49827, Ctrl('D'), 0, On<&PictureMenuCommands::DuplObjItemClick>},
    {1, "DelObjItem", "Löschen", 49700, 49837, VK_DELETE, 0, On<&PictureMenuCommands::DelObjItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "ObjOrderItem", "Anordnen", 49227, 0, 0, 0, nullptr},
    {2, "ObjUpItem", "Nach vorne", 49777, 49839, Shift(VK_PRIOR), 0,
     On<&PictureMenuCommands::ObjUpItemClick>},
    {2, "ObjDownItem", "Nach hinten", 49773, 49838, Shift(VK_NEXT), 0,
     On<&PictureMenuCommands::ObjDownItemClick>},
    {2, "ObjOneUpItem", "Eins nach vorne", 49451, 49832, Ctrl(VK_PRIOR), 0,
     On<&PictureMenuCommands::ObjOneUpItemClick>},
    {2, "ObjOneDownItem", "Eins nach hinten", 49452, 49831, Ctrl(VK_NEXT), 0,
     On<&PictureMenuCommands::ObjOneDownItemClick>},
    {1, "MergeObjItem", "Verschmelzen", 49432, 49829, Ctrl(VK_DOWN), 0,
     On<&PictureMenuCommands::MergeObjItemClick>},
    {1, "MergeAllObjItem", "Alle verschmelzen", 49209, 49214, CtrlShift(VK_DOWN), 0,
     On<&PictureMenuCommands::MergeAllObjItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "ObjRotItem", "Drehen", 49392, 0, 0, 0, nullptr},
    {2, "Obj90LeftItem", "90° Drehung links", 49175, 49818, 0, 0,
     On<&PictureMenuCommands::Obj90LeftItemClick>},
    {2, "Obj90RightItem", "90° Drehung rechts", 49177, 49819, 0, 0,
     On<&PictureMenuCommands::Obj90RightItemClick>},
    {2, "Obj180RotItem", "180° Drehung", 49179, 49817, 0, 0, On<&PictureMenuCommands::Obj180RotItemClick>},
    {2, "ObjRotFreeItem", "Frei drehen", 49517, 49825, 0, 0, On<&PictureMenuCommands::ObjRotFreeItemClick>},
    {1, "ObjFlipItem", "Spiegeln", 50038, 0, 0, 0, nullptr},
    {2, "ObjFlipHorzItem", "Horizontal", 49582, 49833, 0, 0, On<&PictureMenuCommands::ObjFlipHorzItemClick>},
    {2, "ObjFlipVertItem", "Vertikal", 50144, 49845, 0, 0, On<&PictureMenuCommands::ObjFlipVertItemClick>},
    {1, "ObjSkewItem", "Verzerren", 49785, 49840, 0, 0, On<&PictureMenuCommands::ObjSkewItemClick>},
    {1, "ObjVignetteItem", "Vignette", 50157, 0, 0, kDots, On<&PictureMenuCommands::ObjVignetteItemClick>},
    {1, "ObjShadowItem", "Schatten anwenden", 49984, 0, Alt('S'), kDots,
     On<&PictureMenuCommands::ObjShadowItemClick>},
    {1, nullptr, "-", 0, 0, 0, kHidden, nullptr},
    {1, "LoadLayerMI", "Ebene laden", 49413, 0, 0, kHidden | kDots, nullptr},
    {1, "SaveLayerMI", "Ebene speichern", 49414, 0, 0, kHidden | kDots, nullptr},

    {0, "SelectionMI", "&Auswahl", 49260, 0, 0, 0, On<&CommandStates::SelectionMIClick>},
    {1, "SelectAllMI", "Alles auswählen", 50347, 0, 0, 0, On<&EditCommands::SelectAllMIClick>},
    {1, "DelMaskItem", "Maske entfernen", 49725, 49726, Shift(VK_DELETE), 0,
     On<&EditCommands::DelMaskMIClick>},
    {1, "MaskInvertItem", "Maske umkehren", 49728, 49729, Ctrl('I'), 0, On<&EditCommands::InvertMaskMIClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "MaskOfObjItem", "Maske aus Objekt erzeugen", 49724, 0, 0, 0, On<&EditCommands::MaskOfObjItemClick>},
    {1, "MaskMaxItem", "Auswahl vergrößern", 49263, 49735, 0, 0, On<&EditCommands::MaskMaxItemClick>},
    {1, "MaskMinItem", "Auswahl verkleinern", 49264, 49736, 0, 0, On<&EditCommands::MaskMinItemClick>},
    {1, "MaskVignetteItem", "Vignette", 50157, 0, 0, kDots, On<&EditCommands::MaskVignetteItemClick>},
    {1, "MaskLoadItem", "Maske laden", 49730, 0, 0, kDots, On<&EditCommands::MaskLoadItemClick>},
    {1, "MaskSaveItem", "Maske speichern...", 49737, 0, 0, 0, On<&EditCommands::MaskSaveItemClick>},

    {0, "EffectsMI", "&Effekte", 49426, 0, 0, 0, On<&CommandStates::EffectsMIClick>},

    {0, "ViewMI", "&Ansicht", 49229, 0, 0, 0, On<&CommandStates::ViewMIClick>},
    // The numeric-pad keys replace these when the texts are set.
    {1, "ZoomInItem", "Vergrößern", 49443, 49444, Ctrl(VK_ADD), 0, On<&ViewCommands::ZoomInItemClick>},
    {1, "ZoomOutItem", "Verkleinern", 49266, 49267, Ctrl(VK_SUBTRACT), 0,
     On<&ViewCommands::ZoomOutItemClick>},
    {1, "AdaptWindowSizeMI", "Fenstergröße anpassen", 50292, 0, 0, 0,
     On<&ViewCommands::AdaptWindowSizeMIClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "ViewAllItem", "Ganzes Bild", 49529, 0, VK_F10, 0, On<&ViewCommands::ViewAllItemClick>},
    {1, "ViewNoZoomMI", "Ausgabegröße", 49250, 0, 0, kHidden, nullptr},
    {1, "Zoom100MI", "Tatsächliche Pixel", 50277, 0, static_cast<TShortCut>(scCtrl | scAlt | '0'), 0,
     On<&ViewCommands::Zoom100ButtonClick>},
    {1, "ZoomToSelectionMI", "Auswahl", 49260, 0, 0, 0, On<&ViewCommands::ZoomToSelectionClick>},
    {1, "ZoomToObjectMI", "Objekt", 49816, 0, 0, 0, On<&ViewCommands::ZoomToObjectClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "FullScreenItem", "Ganzseitige Bildansicht", 50162, 0, VK_F9, 0,
     On<&ViewCommands::FullScreenItemClick>},
    {1, nullptr, "-", 0, 0, 0, kHidden, nullptr},
    {1, "Lineale1", "Lineale", 0, 0, 0, kHidden, nullptr},
    {1, "Raster1", "Raster", 0, 0, 0, kHidden, nullptr},

    {0, "WindowsMI", "&Fenster", 49497, 0, 0, 0, On<&CommandStates::WindowsMIClick>},
    {1, "PicWinsMI", "Bilder", 50278, 0, 0, 0, nullptr},
    {1, "ArrangeWindowsMI", "Anordnen", 49227, 0, 0, 0, nullptr},
    {2, "CascadeFramesMI", "Überlappend", 50099, 0, 0, 0, On<&ViewCommands::CascadeFramesMIClick>},
    {2, "TileFramesHorzMI", "Nebeneinander", 49783, 0, 0, 0, On<&ViewCommands::TileFramesHorzMIClick>},
    {2, "TileFramesVertMI", "Untereinander", 50119, 0, 0, 0, On<&ViewCommands::TileFramesVertMIClick>},
    {2, "TileFramesMatrixMI", "Kacheln", 50370, 0, 0, 0, On<&ViewCommands::TileFramesMatrixMIClick>},
    {2, "WindowMinimizeItem", "&Alle minimieren", 0, 0, 0, kHidden, nullptr},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "BrowserItem", "Dateibrowser", 49360, 0, Ctrl('B'), 0, On<&WindowsMenu::BrowserItemClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "ToolsToolBarMI", "Werkzeugleiste", 50186, 0, 0, 0, On<&WindowsMenu::ToolsToolBarMIClick>},
    {1, "ToolParamsMI", "Werkzeugoptionen", 50291, 0, 0, 0, On<&PanelCommands::ToolParamsMIClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "StandardToolBarMI", "Standardleiste", 50044, 0, 0, 0, On<&WindowsMenu::StandardToolBarMIClick>},
    {1, "ZoomToolBarMI", "Zoomleiste", 50220, 0, 0, 0, On<&WindowsMenu::ZoomToolBarMIClick>},
    {1, "PanelsToolBarMI", "Dialogleiste", 50403, 0, 0, 0, On<&WindowsMenu::PanelsToolBarOnMIClick>},
    {1, "OneClickToolBarMI", "1 Klick", 50374, 0, 0, 0, On<&WindowsMenu::OneClickTooBarMIClick>},
    {1, "EffectsToolBarMI", "Effekte", 49426, 0, 0, 0, On<&WindowsMenu::EffectsToolBarMIClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "EffectTwMI", "Effekt", 49420, 0, 0, kHidden, On<&PanelCommands::EffectTwMIClick>},
    {1, "ObjectManagerTwMI", "Objektmanager", 49855, 0, 0, 0, On<&WindowsMenu::ObjectManagerTwMIClick>},
    {1, "BrushTwMI", "Pinsel", 49891, 0, 0, 0, On<&PanelCommands::BrushTwMIClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "PicBrowserTwMI", "Filmstreifen", 50293, 0, 0, 0, On<&PanelCommands::PicBrowserTwMIClick>},
    {1, "EffectBrowserTwMI", "Effektbrowser", 49424, 0, 0, 0, On<&PanelCommands::EffectBrowserTwMIClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "StatusBarMI", "Statusleiste", 50056, 0, 0, 0, On<&WindowsMenu::StatusBarMIClick>},

    {0, "ServicesMI", "Dienste", 50445, 0, 0, kHidden, nullptr},
    {1, "ServiceLUBMI", "LUB", 50422, 0, 0, kDots, LUBMIClick},
    {1, "ServiceWIKMI", "WIK", 50419, 0, 0, kDots, WIKMIClick},
    {1, "ServiceNVCMI", "NVC", 50423, 0, 0, kDots, NVCMIClick},
    {1, "ServiceREBMI", "REB", 50420, 0, 0, kDots, REBMIClick},
    {1, "ServiceTILMI", "TIL", 50421, 0, 0, kDots, TILMIClick},
    {1, "ServiceJUVMI", "JUV", 50424, 0, 0, kDots, JUVMIClick},
    {1, "ServiceDEZMI", "DEZ", 50425, 0, 0, kDots, DEZMIClick},

    {0, "TasksMI", "Au&fgaben", 49240, 0, 0, 0, On<&CommandStates::TasksMIClick>},
    {1, "OpenTutorMI", "Aufgabenassistent", 49241, 0, 0, 0, On<&TutorCommands::OpenTutorMIClick>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "Tutor01MI", "Schnelle Bildoptimierungen", 50279, 0, 0, 0, nullptr},
    {2, "Tutor0101MI", "Rote Augen entfernen", 49968, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0102MI", "Belichtung optimieren", 49317, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0103MI", "Bildfarbe optimieren", 49316, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0104MI", "Bildschärfe korrigieren", 49332, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {1, "Tutor02MI", "Detaillierte Bildbearbeitung", 50280, 0, 0, 0, nullptr},
    {2, "Tutor0201MI", "Panoramabilder erstellen", 49880, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0202MI", "Personen/Objekte freistellen", 49887, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0203MI", "Bereiche aufhellen", 49283, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0204MI", "Kratzer und Flecken entfernen", 49374, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0205MI", "Bildtitel gestalten", 49333, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0206MI", "Objekte entfernen", 50475, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {1, "Tutor03MI", "Effekte && Filter", 50281, 0, 0, 0, nullptr},
    {2, "Tutor0301MI", "Künstlerische Verzerrung", 49662, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0302MI", "In ein Gemälde verwandeln", 49606, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0303MI", "Rotationseffekt", 50332, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0304MI", "Prägen", 49914, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {1, "Tutor04MI", "Bildformat ändern", 49744, 0, 0, 0, nullptr},
    {2, "Tutor0401MI", "Bild drehen", 49301, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0402MI", "Bild spiegeln", 49308, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0403MI", "Freistellwerkzeug", 49300, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0404MI", "Bild skalieren", 49307, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},
    {2, "Tutor0405MI", "Seitenformat ändern", 50007, 0, 0, 0, On<&TutorCommands::OnAssiMIClick>},

    {0, "HelpMI", "&Hilfe", 49562, 0, 0, 0, On<&CommandStates::HelpMIClick>},
    {1, "Hilfethemen1", "Hilfethemen", 49563, 49564, VK_F1, 0, On<&TMainForm::Hilfethemen1Click>},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    // Its caption is set only when a tutorial video is installed.
    {1, "TutorialVideoMI", "Video-Tutorial", 0, 0, 0, kHidden, TutorialVideoMIClick},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, "NorvaneInfoMI", "Norvane Info", 50479, 0, 0, 0, NorvaneInfoMIClick},
    {1, "OnlineWorkshopsMI", "Online-Workshops", 49863, 0, 0, kHidden | kDots, OnOnlineWorkshopsClick},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    {1, nullptr, "-", 0, 0, 0, 0, nullptr},
    // Caption and hint are formatted with the product title.
    {1, "HelpAboutItem", "Über...", 0, 50098, 0, 0, On<&TMainForm::HelpAbout1Execute>},
};

// Strings that SetMenuTexts loads apart from the table's caption and hint columns: they need the
// product title, hang on a condition or belong to the mask dialogs.
constexpr int kTutorialVideoCaption = 50404;
constexpr int kAboutCaption = 50097;
// The same string as the hintId of FileExitItem in the table; SetMenuTexts first sets it plain in
// its loop and then replaces it with the formatted text.
constexpr int kExitHint = 49274;
constexpr int kMaskLoadFilter = 49207;
constexpr int kMaskSaveFilter = 49514;
constexpr int kMaskLoadTitle = 49734;
// Also the caption string of MaskSaveItem, so a change to that text alters the menu item and the
// dialog title together.
constexpr int kMaskSaveTitle = 49737;

// The task-assistant items in page order: the page of each is its position plus one.
const char* const kTutorItems[] = {
    "Tutor0101MI", "Tutor0102MI", "Tutor0103MI", "Tutor0104MI", "Tutor0201MI", "Tutor0202MI", "Tutor0203MI",
    "Tutor0204MI", "Tutor0205MI", "Tutor0206MI", "Tutor0301MI", "Tutor0302MI", "Tutor0303MI", "Tutor0304MI",
    "Tutor0401MI", "Tutor0402MI", "Tutor0403MI", "Tutor0404MI", "Tutor0405MI",
};

// The scanning question, owned by the form as a component so that it goes with the form. The
// answer goes to the form only while it is whole: a form being destroyed waits for the thread and
// drops the answer.
class ScanQuery : public TComponent
{
  public:
    // The thread is created suspended and started in the body, when m_thread holds it and the
    // query is set up. The question runs on the worker thread, so the function passed in must not
    // touch the form or its controls.
    ScanQuery(TMainForm* form, bool (*ask)(), int delayMs)
        : TComponent(form), m_thread(std::make_unique<Thread>(*this, ask, delayMs))
    {
        m_thread->Start();
    }
    AnsiString ClassName() const override { return "ScanQuery"; }

  private:
    class Thread : public TThread
    {
      public:
        // The true creates the thread suspended, so that Execute cannot run before the members are
        // initialised.
        Thread(ScanQuery& query, bool (*ask)(), int delayMs)
            : TThread(true), m_query(query), m_ask(ask), m_delayMs(delayMs)
        {
        }
        // Waiting here, before the members go, keeps m_ask, m_delayMs and the query reference
        // usable until Execute has returned. Terminate comes first so that the delay loop ends; a
        // call of m_ask that is already running is not interrupted, and the destructor waits for
        // it to return.
        ~Thread() override
        {
            Terminate();
            WaitFor();
        }

      protected:
        // Runs on the worker thread: it waits out the delay, asks the question, which may block,
        // and passes the answer on through Queue. It does not touch the menu directly, since the
        // menu belongs to the main thread.
        void Execute() override
        {
            // The wait ends early when the form goes, so that closing never waits for it.
            for (int waited = 0; waited < m_delayMs; waited += 20)
            {
                // Tested before each nap of 20 ms, so a request to end is noticed within about
                // that time. A delay of 50 takes three naps, with waited at 0, 20 and 40, thus
                // about 60 ms; a delay of 0 asks at once.
                if (GetTerminated())
                    return;
                Sleep(20);
            }
            const bool available = m_ask();
            Queue(
                [this, available]
                {
                    // Once the form's own destructor has run it is no longer a TMainForm.
                    auto* form = dynamic_cast<TMainForm*>(m_query.GetOwner());
                    // This runs later, on the main thread, where menu items may be changed. The
                    // flag is tested again because the end can be requested between the queuing
                    // and this call.
                    if (!GetTerminated() && form)
                        form->EnableScanMenuItems(available);
                });
        }

      private:
        // Valid for as long as the thread lives, because the query owns the thread through
        // m_thread.
        ScanQuery& m_query;
        bool (*m_ask)();
        int m_delayMs;
    };

    // As a member it is destroyed before the TComponent base of the query, so the owner can still
    // be asked for while the thread comes to its end.
    std::unique_ptr<Thread> m_thread;
};

} // namespace

// Builds the items with their design texts only; SetMenuTexts has to follow to put in the captions
// and hints of the string table and the titles and filters of the dialogs. The form owns the menu
// and both dialogs as components, so nothing here is freed by hand.
void TMainForm::CreateMainMenu()
{
    MainMenu1 = CreateMenuTree(*this);
    MaskLoadDlg = new TOpenDialog(this);
    MaskLoadDlg->SetName("MaskLoadDlg");
    MaskSaveDlg = new TSaveDialog(this);
    MaskSaveDlg->SetName("MaskSaveDlg");
}

// Builds the tree from kMenuTree for an owner that need not be this form. The items belong to the
// owner, while their clicks run on this form, which must therefore still exist whenever an item
// can be clicked. The caller gets the menu to use, not to delete.
TMainMenu* TMainForm::CreateMenuTree(TComponent& owner)
{
    auto* menu = new TMainMenu(&owner);
    menu->SetName("MainMenu1");
    // The open item at each depth; an entry goes below the last item one level up.
    std::vector<TMenuItem*> parents{menu->GetItems()};
    for (const MenuEntry& entry : kMenuTree)
    {
        // Cuts the chain back to the root and the open items above this depth. After
        // PastePicObjItem at depth 2 it holds the root, EditMI, PasteMenu and PastePicObjItem;
        // DeleteMI at depth 1 shrinks it to the root and EditMI and so lands in EditMI. An entry
        // two levels deeper than the one before it would lengthen the chain with a null parent.
        parents.resize(static_cast<size_t>(entry.depth) + 1);
        auto* item = new TMenuItem(&owner);
        // Separators stay nameless, so the lookups by name pass them by.
        if (entry.name)
            item->SetName(entry.name);
        item->SetCaption(entry.design);
        item->SetShortCut(entry.shortCut);
        item->SetVisible(!(entry.flags & kHidden));
        // Either the flag or a place in UnbuiltCommands greys the item. The name is tested before
        // the lookup because separators have none.
        item->SetEnabled(!(entry.flags & kDisabled) &&
                         !(entry.name && UnbuiltCommands::Contains(entry.name)));
        // The function pointer is copied into the handler, and this is captured rather than the
        // owner, so the command reaches the command objects of this form even in a tree built for
        // another owner.
        if (entry.onClick)
            item->OnClick = [this, onClick = entry.onClick](TObject* sender) { onClick(*this, sender); };
        parents.back()->Add(item);
        // Each item is pushed, even one without children, as the next entry may go below it. If it
        // does not, the resize in the next round takes the item off again.
        parents.push_back(item);
    }
    return menu;
}

// Covers the form's own menu through the overload and then the two mask dialogs, which are null
// until CreateMainMenu has run.
void TMainForm::SetMenuTexts()
{
    SetMenuTexts(*this);
    if (MaskLoadDlg)
    {
        MaskLoadDlg->SetFilter(FormatWithProductTitle(kMaskLoadFilter, false).GetData());
        MaskLoadDlg->SetTitle(LoadRStr(kMaskLoadTitle));
    }
    if (MaskSaveDlg)
    {
        MaskSaveDlg->SetFilter(FormatWithProductTitle(kMaskSaveFilter, false).GetData());
        MaskSaveDlg->SetTitle(LoadRStr(kMaskSaveTitle));
    }
}

// Finds the items by name below the owner, so it works on a tree that CreateMenuTree built for the
// same owner. The loop applies the table first; the single items come after it because they add to
// or override what it has set. Moved in front, the formatted exit hint would be lost to the plain
// one.
void TMainForm::SetMenuTexts(TComponent& owner)
{
    // Gives null for an unknown name and for a component that is not a menu item, so each use
    // tests the result.
    const auto find = [&owner](const char* name)
    { return dynamic_cast<TMenuItem*>(owner.FindComponent(name)); };
    for (const MenuEntry& entry : kMenuTree)
    {
        TMenuItem* item = entry.name ? find(entry.name) : nullptr;
        if (!item)
            continue;
        // With 0 the caption stays as it is; HelpAboutItem and TutorialVideoMI leave the loop that
        // way and are dealt with below.
        if (entry.captionId)
        {
            AnsiString caption = LoadRStr(entry.captionId);
            // The dots are kept out of the string so that it can serve in two places: 49880 gets
            // them as the caption of PicMergeItem, but not as that of Tutor0201MI.
            if (entry.flags & kDots)
                caption += "...";
            item->SetCaption(caption);
        }
        if (entry.hintId)
            item->SetHint(LoadRStr(entry.hintId));
    }
    // Replaces the plain hint that the loop has just set from the same string.
    if (TMenuItem* exit = find("FileExitItem"))
        exit->SetHint(FormatWithProductTitle(kExitHint, true).GetData());
    // The dots are added by hand here, because the entry has neither a captionId nor kDots for the
    // loop to act on.
    if (TMenuItem* about = find("HelpAboutItem"))
        about->SetCaption(AnsiString(FormatWithProductTitle(kAboutCaption, true).GetData()) + "...");

    // Without a video the item keeps the hidden state it got from the table, and its design
    // caption is never seen.
    if (HasTutorialVideos())
        if (TMenuItem* video = find("TutorialVideoMI"))
        {
            video->SetVisible(true);
            video->SetCaption(LoadRStr(kTutorialVideoCaption));
        }

    // The zoom items answer to the bare numeric-pad keys, like the zoom tool.
    if (TMenuItem* zoomIn = find("ZoomInItem"))
        zoomIn->SetShortCut(VK_ADD);
    // As with zooming in, this replaces the Ctrl combination that CreateMenuTree took from the
    // table. A tree whose texts have not been set yet still has the Ctrl keys.
    if (TMenuItem* zoomOut = find("ZoomOutItem"))
        zoomOut->SetShortCut(VK_SUBTRACT);
}

// Stores the page number of each task-assistant item as its tag: Tutor0101MI gets 1, Tutor0201MI,
// the fifth in the list, gets 5 and Tutor0405MI gets 19. These items share the handler
// OnAssiMIClick in the table, so the tag is a way to tell them apart. Reordering kTutorItems
// changes the pages.
void TMainForm::SetTutorMenuTags()
{
    int page = 1;
    for (const char* name : kTutorItems)
    {
        if (TMenuItem* item = FindMenuItem(name))
            item->SetTag(page);
        // Counted also when the item is not found, so a missing one does not shift the pages of
        // those after it.
        ++page;
    }
}

// The entries below ServicesMI keep their handlers although their parent is hidden. The parent has
// kHidden in the table already; hiding it again here keeps it off the menu bar whatever was set in
// between.
void TMainForm::SetServiceMenuItems()
{
    // The weblog service exists for the English and German builds; the submenu itself is reached
    // only through the services tool button.
    if (TMenuItem* weblog = FindMenuItem("ServiceTILMI"))
        weblog->SetVisible(true);
    if (TMenuItem* services = FindMenuItem("ServicesMI"))
        services->SetVisible(false);
}

// The answer of ScanQuery arrives here. Both items start greyed through kDisabled, so they cannot
// be chosen before the answer, and a false answer leaves them that way.
void TMainForm::EnableScanMenuItems(bool available)
{
    // An item listed in UnbuiltCommands stays disabled even when a device is there, in line with
    // the state CreateMenuTree gave it.
    for (const char* name : {"ScanItem", "SelectSourceItem"})
        if (TMenuItem* item = FindMenuItem(name))
            item->SetEnabled(available && !UnbuiltCommands::Contains(name));
}

// Returns at once; the answer comes later through EnableScanMenuItems. A null ask selects the
// TWAIN check for a local device. A caller's own question has to be a plain function that can run
// on another thread; delayMs puts it off by that many milliseconds.
void TMainForm::StartScanQuery(bool (*ask)(), int delayMs)
{
    // The pointer is not kept, because the query registers with the form as its owner and goes
    // with it.
    new ScanQuery(this, ask ? ask : twain::HasLocalScanDevice, delayMs);
}

// Searches the components owned by the form itself, so items of a tree built for another owner are
// not found. A missing name or a component of another class gives null, which callers have to test
// for.
TMenuItem* TMainForm::FindMenuItem(const AnsiString& name) const
{
    return dynamic_cast<TMenuItem*>(FindComponent(name));
}

void TMainForm::Hilfethemen1Click(TObject*)
{
    Help.ShowTopic(GetHandle(), GString());
}
