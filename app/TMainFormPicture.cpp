// The Picture and Object menus: the whole picture's geometry, crop, scale, page size, the desktop
// wallpaper and the picture information, and the commands on the current object. Each works on
// the active picture through one undoable picture command.
#include "TMainForm.h"

#include "Core.h"
#include "DeformationToolMode.h"
#include "GFileName.h"
#include "GImageLoaderBMP.h"
#include "GTmpWaitCursor.h"
#include "Layer.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "SavePicture.h"
#include "Selection.h"
#include "TComboBox.h"
#include "TGroupBox.h"
#include "TMenuItem.h"
#include "TPageSizeDialog.h"
#include "TPicFrame.h"
#include "TPicInfoDialog.h"
#include "TSizeDialog.h"
#include "TVignetteDialog.h"
#include "ToolModeSrv.h"
#include "folders.h"
#include "registry.h"
#include "wallpaper.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Turns menu clicks into PictureCommands calls on whichever picture is active at that moment, and
// does nothing without one. Commands that can change the width or height are followed by
// RefreshPictureSize, but only when they report success. Handlers that need a current object ask
// CurrentObjectIndex first; a result of 0 or more also proves that GetActivePicture() is not null,
// which is why they dereference it unchecked. Several object commands end by selecting the mover
// tool. The wallpaper handler differs: it saves the picture to a file and changes desktop
// settings, not the picture.
constexpr int kBackground = 49567;
constexpr int kAroundObject = 50103;
constexpr int kObjectVignettePixels = 10;
constexpr int kMinResolution = 10;

// Move kinds of ChangeLayerOrder.
constexpr unsigned char kToTop = 0;
constexpr unsigned char kToBottom = 1;
constexpr unsigned char kOneUp = 2;
constexpr unsigned char kOneDown = 3;

// The size given for a REG_SZ value has to count the terminating zero, hence the + 1: "0" is
// written as 2 bytes. The key stays open; the caller closes it.
void WriteDesktopValue(HKEY desktop, const char* name, const char* value)
{
    RegSetValueExA(desktop, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   DWORD(std::strlen(value) + 1));
}

} // namespace

// ---- the picture's geometry

void TMainForm::RefreshPictureSize()
{
    if (TPicFrame* frame = GetActiveFrame())
    {
        frame->UpdateCaption();
        frame->UpdateScrollRanges();
    }
}

void TMainForm::Pic90LeftItemClick(TObject*)
{
    // A quarter turn swaps the sides, 800 x 600 becoming 600 x 800, so the frame's caption and
    // scroll ranges are renewed. The half turn and the flips keep both sides and skip this.
    if (BV::Picture* picture = GetActivePicture(); picture && PictureCommands::RotateLeft90(*picture))
        RefreshPictureSize();
}

void TMainForm::Pic90RightItemClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture(); picture && PictureCommands::RotateRight90(*picture))
        RefreshPictureSize();
}

void TMainForm::Pic180ItemClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture())
        PictureCommands::Rotate180(*picture);
}

void TMainForm::PicFlipHorzItemClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture())
        PictureCommands::FlipHorizontal(*picture);
}

void TMainForm::PicFlipVertItemClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture())
        PictureCommands::FlipVertical(*picture);
}

void TMainForm::CropToMaskItemClick(TObject*)
{
    CropToSelection();
}

bool TMainForm::CropToSelection()
{
    BV::Picture* picture = GetActivePicture();
    if (!picture || !picture->HasSelection())
        return false;
    const GRect bounds = picture->GetSelection()->GetBoundingRect();
    // An empty rectangle would leave no picture to keep, so it counts as failure, just like having
    // no selection. Otherwise the crop follows the bounding rectangle, not the selection's
    // outline.
    if (bounds.IsEmpty())
        return false;
    return CropPictureToRect(bounds);
}

bool TMainForm::CropPictureToRect(const GRect& rect)
{
    BV::Picture* picture = GetActivePicture();
    if (!picture)
        return false;
    bool done = false;
    {
        // The inner block ends the wait cursor's life as soon as the crop returns, before the
        // frame is refreshed.
        GTmpWaitCursor wait;
        done = PictureCommands::CropPicture(*picture, rect);
    }
    if (done)
        RefreshPictureSize();
    return done;
}

void TMainForm::PicResizeItemClick(TObject*)
{
    BV::Picture* picture = GetActivePicture();
    if (!picture)
        return;
    TSizeDialog dialog(this);
    // The conversion to int drops any fraction: a resolution of 72.9 would enter the dialog as 72.
    dialog.DpiX = int(picture->GetResolutionX());
    dialog.DpiY = int(picture->GetResolutionY());
    dialog.SetInitialSize(picture->GetWidth(), picture->GetHeight());
    if (dialog.RunModal() != mrOk)
        return;
    // The window may have gone while the dialog ran.
    if (picture != GetActivePicture())
        return;
    const GPoint size(dialog.GetNewWidth(), dialog.GetNewHeight());
    // A picture that could not be scaled keeps its resolution too.
    if (!PictureCommands::ScalePicture(*picture, size, static_cast<unsigned char>(dialog.GetInterpolation())))
        return;
    // Reached only after successful scaling. Each axis is raised to at least 10 on its own, so an
    // entry of 0 by 300 is stored as 10 by 300.
    picture->SetResolution(std::max(dialog.DpiX, kMinResolution), std::max(dialog.DpiY, kMinResolution));
    RefreshPictureSize();
}

void TMainForm::PageSizeItemClick(TObject*)
{
    BV::Picture* picture = GetActivePicture();
    if (!picture)
        return;
    TPageSizeDialog dialog(this);
    dialog.SetInitialSize(picture->GetWidth(), picture->GetHeight());
    // The modal loop can let the active picture change or close, so the pointer is compared with a
    // fresh lookup and not used if they differ.
    if (dialog.RunModal() != mrOk || picture != GetActivePicture())
        return;
    const uint32_t rgb = dialog.GetPaperColorValue();
    // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue lowest: 0xFF8000
    // gives 255, 128, 0. The top byte is ignored and the fill is fully opaque.
    const GColor fill(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
    // A combo box with nothing chosen reports -1, which would turn into 255 as an unsigned char;
    // it is taken as 0, the first entry.
    const auto anchor = static_cast<unsigned char>(std::max(0, dialog.PositionBox->GetItemIndex()));
    if (PictureCommands::ResizePicture(*picture, GPoint(dialog.GetNewWidth(), dialog.GetNewHeight()), anchor,
                                       fill))
        RefreshPictureSize();
}

void TMainForm::PicInfoItemClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture())
    {
        TPicInfoDialog dialog(this, picture);
        dialog.RunModal();
    }
}

// ---- the desktop wallpaper

GFileName TMainForm::GetWallpaperFileName()
{
    char folder[MAX_PATH] = {};
    // The empty name returned on failure is the signal PicWallpaperCenterClick tests before it
    // tries to save.
    if (SHGetFolderPathA(nullptr, CSIDL_WINDOWS | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) !=
        S_OK)
        return GFileName();
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    const GString name = GetProductTitle(true) + " " + LoadRStrGString(kBackground) + ".bmp";
    return GFileName((path + name.GetData()).c_str());
}

void TMainForm::PicWallpaperCenterClick(TObject* sender)
{
    BV::Picture* picture = GetActivePicture();
    auto* loader = dynamic_cast<LoaderSrv*>(Core::GetLoaderSrv());
    if (!picture || !loader)
        return;
    const GFileName file = GetWallpaperFileName();
    // Saving comes first, so a failure shows the error box and leaves the desktop settings
    // untouched.
    if (file.IsEmpty() ||
        loader->Save(file, picture, ImageFormatBMP, nullptr, true, false) != LoaderSrv::ResultOk)
    {
        ShowSaveErrorBox();
        return;
    }
    // Both stay null when the sender is none of the three menu items. The stored layout is then
    // left alone, but the wallpaper is still set.
    const char* tile = nullptr;
    const char* style = nullptr;
    if (sender && sender == FindMenuItem("PicWallpaperCenter"))
        tile = "0", style = "0";
    else if (sender && sender == FindMenuItem("PicWallpaperTile"))
        tile = "1", style = "0";
    else if (sender && sender == FindMenuItem("PicWallpaperStretch"))
        tile = "0", style = "2";
    if (tile)
    {
        HKEY desktop = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &desktop, nullptr) == ERROR_SUCCESS)
        {
            // Both values are written on every choice, so that none is left over from an earlier
            // one: going from tiled to stretched changes "1", "0" into "0", "2". They are stored
            // before SetDesktopWallpaper is called, so the layout is in place by then.
            WriteDesktopValue(desktop, "TileWallpaper", tile);
            WriteDesktopValue(desktop, "WallpaperStyle", style);
            RegCloseKey(desktop);
        }
    }
    SetDesktopWallpaper(file.GetData());
}

// ---- objects

int TMainForm::CurrentObjectIndex() const
{
    const BV::Picture* picture = GetActivePicture();
    // -1 stands for both no picture and no current object, so callers need a single test.
    if (!picture || !picture->GetCurrentObject())
        return -1;
    return picture->IndexOfLayer(picture->GetCurrentObject());
}

void TMainForm::MaskToObjItemClick(TObject*)
{
    BV::Picture* picture = GetActivePicture();
    if (picture && picture->HasSelection() && PictureCommands::CreateObjectFromSelection(*picture))
        SelectMoverTool();
}

void TMainForm::PicToObjItemClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture();
        picture && PictureCommands::CreateObjectFromBackground(*picture))
        SelectMoverTool();
}

void TMainForm::DuplObjItemClick(TObject*)
{
    const int index = CurrentObjectIndex();
    // The index test must stay first, as it guards the dereference after it. For an object at
    // index 2 the command receives 2 and 3.
    if (index >= 0 && PictureCommands::CreateObjectFromObject(*GetActivePicture(), index, index + 1, 1, 1))
        SelectMoverTool();
}

void TMainForm::DelObjItemClick(TObject*)
{
    // The index serves only as the guard here; the command takes the layer itself.
    if (CurrentObjectIndex() >= 0)
        PictureCommands::DeleteLayer(*GetActivePicture(), GetActivePicture()->GetCurrentObject());
}

void TMainForm::MoveCurrentLayer(unsigned char how)
{
    // This asks for the current layer's index instead of CurrentObjectIndex, so the call is made
    // even with no current object, and the result is not used.
    if (BV::Picture* picture = GetActivePicture())
        PictureCommands::ChangeLayerOrder(*picture, picture->GetCurrentLayerIndex(), how);
}

void TMainForm::ObjUpItemClick(TObject*)
{
    MoveCurrentLayer(kToTop);
}

void TMainForm::ObjDownItemClick(TObject*)
{
    MoveCurrentLayer(kToBottom);
}

void TMainForm::ObjOneUpItemClick(TObject*)
{
    MoveCurrentLayer(kOneUp);
}

void TMainForm::ObjOneDownItemClick(TObject*)
{
    MoveCurrentLayer(kOneDown);
}

void TMainForm::MergeObjItemClick(TObject*)
{
    if (CurrentObjectIndex() >= 0)
        PictureCommands::MergeLayer(*GetActivePicture(), GetActivePicture()->GetCurrentObject());
}

void TMainForm::MergeAllObjItemClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture())
        PictureCommands::MergeAllLayers(*picture);
}

// Shared by the turn and flip handlers, which pass a command taking the picture and a layer index.
// The mover tool is selected only if that command returns true.
void TMainForm::TurnCurrentObject(bool (*command)(BV::Picture&, int))
{
    const int index = CurrentObjectIndex();
    if (index >= 0 && command(*GetActivePicture(), index))
        SelectMoverTool();
}

void TMainForm::Obj90LeftItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::TurnObjectLeft90);
}

void TMainForm::Obj90RightItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::TurnObjectRight90);
}

void TMainForm::Obj180RotItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::TurnObject180);
}

void TMainForm::ObjFlipHorzItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::MirrorObjectHorizontally);
}

void TMainForm::ObjFlipVertItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::MirrorObjectVertically);
}

void TMainForm::SelectDeformKind(unsigned char kind)
{
    if (CurrentObjectIndex() < 0)
        return;
    // The kind is set before the tool is selected, so the mover starts with it. If the service or
    // the mode is not found, the tool is still selected, without a new kind.
    if (auto* tools = dynamic_cast<ToolModeSrv*>(Core::GetToolModeSrv()))
        if (auto* mover = dynamic_cast<DeformationToolMode*>(tools->GetMode(DeformationToolMode::kId)))
            mover->SetDeformKind(kind);
    SelectMoverTool();
}

void TMainForm::ObjSkewItemClick(TObject*)
{
    SelectDeformKind(DeformationToolMode::KindSkew);
}

void TMainForm::ObjRotFreeItemClick(TObject*)
{
    // The object turns freely by the mover's rotation grip.
    SelectDeformKind(DeformationToolMode::KindRotate);
}

void TMainForm::ObjVignetteItemClick(TObject*)
{
    if (CurrentObjectIndex() < 0)
        return;
    TVignetteDialog dialog(this);
    // Preset before the dialog runs and read back through GetPixels afterwards, so confirming
    // without a change applies 10 pixels.
    dialog.SetPixels(kObjectVignettePixels);
    dialog.GroupBox->SetCaption(LoadRStrGString(kAroundObject).GetData());
    if (dialog.RunModal() != mrOk)
        return;
    // The dialog may have outlived the object or its window.
    const int index = CurrentObjectIndex();
    if (index >= 0)
        PictureCommands::VignetteObjectCentered(*GetActivePicture(), index, dialog.GetPixels());
}
