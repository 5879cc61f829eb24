// The Picture and Object menus: the whole picture's geometry, crop, scale, page size, the desktop
// wallpaper and the picture information, and the commands on the current object. Each works on
// the active picture through one undoable picture command.
#include "PictureMenuCommands.h"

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
#include "THistogrammDialog.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "TPageSizeDialog.h"
#include "TPicFrame.h"
#include "TPicInfoDialog.h"
#include "TRotateDialog.h"
#include "TShadowDialog.h"
#include "TSizeDialog.h"
#include "TVignetteDialog.h"
#include "ToolBarCommands.h"
#include "ToolModeSrv.h"
#include "folders.h"
#include "registry.h"
#include "wallpaper.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// This and the next constant are ids of string resources, loaded through LoadRStrGString.
constexpr int kBackground = 49567;
constexpr int kAroundObject = 50103;
constexpr int kObjectVignettePixels = 10;
// Lowest resolution that PicResizeItemClick stores, whatever the dialog returns.
constexpr int kMinResolution = 10;

// Move kinds of ChangeLayerOrder.
constexpr unsigned char kToTop = 0;
constexpr unsigned char kToBottom = 1;
constexpr unsigned char kOneUp = 2;
constexpr unsigned char kOneDown = 3;

// Writes one string value under an open key. The size handed to the registry counts the
// terminating zero, as REG_SZ requires, so "0" is stored as two bytes.
void WriteDesktopValue(HKEY desktop, const char* name, const char* value)
{
    RegSetValueExA(desktop, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   DWORD(std::strlen(value) + 1));
}

} // namespace

PictureMenuCommands::PictureMenuCommands(TMainForm& form) : m_form(form) {}

// ---- the picture's geometry

void PictureMenuCommands::RefreshPictureSize()
{
    if (TPicFrame* frame = m_form.GetActiveFrame())
    {
        frame->UpdateCaption();
        frame->UpdateScrollRanges();
    }
}

void PictureMenuCommands::Pic90LeftItemClick(TObject*)
{
    // A quarter turn swaps width and height, so the caption and scroll ranges are refreshed, but
    // only when the command reports success.
    if (BV::Picture* picture = m_form.GetActivePicture(); picture && PictureCommands::RotateLeft90(*picture))
        RefreshPictureSize();
}

void PictureMenuCommands::Pic90RightItemClick(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture(); picture && PictureCommands::RotateRight90(*picture))
        RefreshPictureSize();
}

void PictureMenuCommands::Pic180ItemClick(TObject*)
{
    // A half turn keeps the width and height, so no size refresh follows. The same holds for the
    // two flips below.
    if (BV::Picture* picture = m_form.GetActivePicture())
        PictureCommands::Rotate180(*picture);
}

void PictureMenuCommands::PicFlipHorzItemClick(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture())
        PictureCommands::FlipHorizontal(*picture);
}

void PictureMenuCommands::PicFlipVertItemClick(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture())
        PictureCommands::FlipVertical(*picture);
}

void PictureMenuCommands::CropToMaskItemClick(TObject*)
{
    CropToSelection();
}

bool PictureMenuCommands::CropToSelection()
{
    BV::Picture* picture = m_form.GetActivePicture();
    if (!picture || !picture->HasSelection())
        return false;
    const GRect bounds = picture->GetSelection()->GetBoundingRect();
    // A selection can exist and still have empty bounds; it is refused here, so no crop to an
    // empty rectangle is attempted.
    if (bounds.IsEmpty())
        return false;
    return CropPictureToRect(bounds);
}

bool PictureMenuCommands::CropPictureToRect(const GRect& rect)
{
    BV::Picture* picture = m_form.GetActivePicture();
    if (!picture)
        return false;
    bool done = false;
    {
        // The inner block limits the wait cursor to the crop itself; it is gone before the window
        // is refreshed.
        GTmpWaitCursor wait;
        done = PictureCommands::CropPicture(*picture, rect);
    }
    if (done)
        RefreshPictureSize();
    return done;
}

void PictureMenuCommands::PicResizeItemClick(TObject*)
{
    BV::Picture* picture = m_form.GetActivePicture();
    if (!picture)
        return;
    TSizeDialog dialog(&m_form);
    // The dialog works with whole numbers, so any fraction of the picture's resolution is dropped
    // here, and the truncated value is what comes back unless the user changes it.
    dialog.DpiX = int(picture->GetResolutionX());
    dialog.DpiY = int(picture->GetResolutionY());
    dialog.SetInitialSize(picture->GetWidth(), picture->GetHeight());
    if (dialog.RunModal() != mrOk)
        return;
    // The window may have gone while the dialog ran.
    if (picture != m_form.GetActivePicture())
        return;
    const GPoint size(dialog.GetNewWidth(), dialog.GetNewHeight());
    // A picture that could not be scaled keeps its resolution too.
    if (!PictureCommands::ScalePicture(*picture, size, static_cast<unsigned char>(dialog.GetInterpolation())))
        return;
    // Each axis is raised to at least kMinResolution on its own: entries of 5 and 300 are stored
    // as 10 and 300. This comes after scaling because a failed scale has to leave the picture
    // untouched.
    picture->SetResolution(std::max(dialog.DpiX, kMinResolution), std::max(dialog.DpiY, kMinResolution));
    RefreshPictureSize();
}

void PictureMenuCommands::PageSizeItemClick(TObject*)
{
    BV::Picture* picture = m_form.GetActivePicture();
    if (!picture)
        return;
    TPageSizeDialog dialog(&m_form);
    dialog.SetInitialSize(picture->GetWidth(), picture->GetHeight());
    // The picture is compared with the active one again after the modal run, so the old pointer is
    // not used once another picture, or none, is active.
    if (dialog.RunModal() != mrOk || picture != m_form.GetActivePicture())
        return;
    const uint32_t rgb = dialog.GetPaperColorValue();
    // The paper colour is packed as 0xRRGGBB and taken apart byte by byte: 0x336699 gives red
    // 0x33, green 0x66 and blue 0x99. Alpha is fixed at 255, so the fill is opaque.
    const GColor fill(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
    // A negative index, meaning that no position is chosen in the box, falls back to the first
    // entry.
    const auto anchor = static_cast<unsigned char>(std::max(0, dialog.PositionBox->GetItemIndex()));
    if (PictureCommands::ResizePicture(*picture, GPoint(dialog.GetNewWidth(), dialog.GetNewHeight()), anchor,
                                       fill))
        RefreshPictureSize();
}

void PictureMenuCommands::PicInfoItemClick(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture())
    {
        TPicInfoDialog dialog(&m_form, picture, m_form.GetServices().loader);
        dialog.RunModal();
    }
}

// ---- free rotation, the histogram

void PictureMenuCommands::PicRotateItemClick(TObject*)
{
    TPicFrame* frame = m_form.GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    bool crop = false;
    double angle = 0;
    {
        // The dialog lives only in this block; its results are copied out so that it is destroyed
        // before the rotation starts.
        auto dialog = std::make_unique<TRotateDialog>(&m_form);
        if (dialog->RunModal() != mrOk)
            return;
        crop = dialog->GetCrop();
        // The dialog gives degrees and the command takes radians: 90 becomes about 1.5708.
        angle = dialog->GetAngle() * 3.141592653589793 * (1.0 / 180);
    }
    if (angle == 0)
        return;
    if (PictureCommands::Rotate(*picture, crop ? 1 : 0, 0, angle))
    {
        frame->UpdateCaption();
        frame->UpdateScrollRanges();
    }
}

void PictureMenuCommands::HistogramItemClick(TObject*)
{
    std::unique_ptr<THistogrammDialog> dialog(new THistogrammDialog(&m_form));
    dialog->RunModal();
}

// ---- the desktop wallpaper

GFileName PictureMenuCommands::GetWallpaperFileName()
{
    // Only S_OK counts as success. The shell can also answer S_FALSE for a folder that does not
    // exist, and that too yields an empty file name, which the caller treats as a failed save.
    char folder[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_WINDOWS | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) !=
        S_OK)
        return GFileName();
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    const GString name = GetProductTitle(true) + " " + LoadRStrGString(kBackground) + ".bmp";
    return GFileName((path + name.GetData()).c_str());
}

// Serves three menu items in a fixed order: save the picture as a BMP, write the layout to the
// registry, then set the wallpaper. The layout goes first because Windows consults those two
// values when it applies a wallpaper.
void PictureMenuCommands::PicWallpaperCenterClick(TObject* sender)
{
    BV::Picture* picture = m_form.GetActivePicture();
    LoaderSrv* loader = m_form.GetServices().loader;
    if (!picture || !loader)
        return;
    const GFileName file = GetWallpaperFileName();
    // An empty name and a failed save end alike, with the error box and with the registry and
    // current wallpaper unchanged.
    if (file.IsEmpty() ||
        loader->Save(file, picture, ImageFormatBMP, nullptr, true, false) != LoaderSrv::ResultOk)
    {
        ShowSaveErrorBox();
        return;
    }
    // Both stay null when the sender is none of the three items; the registry step is then skipped
    // and the new wallpaper appears in the layout already set.
    const char* tile = nullptr;
    const char* style = nullptr;
    // The sender is tested for null first, because a lookup that found no item would otherwise
    // match a null sender. The tile and style pairs are 0 and 0 for centred, 1 and 0 for tiled, 0
    // and 2 for stretched.
    if (sender && sender == m_form.FindMenuItem("PicWallpaperCenter"))
        tile = "0", style = "0";
    else if (sender && sender == m_form.FindMenuItem("PicWallpaperTile"))
        tile = "1", style = "0";
    else if (sender && sender == m_form.FindMenuItem("PicWallpaperStretch"))
        tile = "0", style = "2";
    if (tile)
    {
        HKEY desktop = nullptr;
        // If the key cannot be opened the layout is left as it was, and the wallpaper is still set
        // below.
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &desktop, nullptr) == ERROR_SUCCESS)
        {
            WriteDesktopValue(desktop, "TileWallpaper", tile);
            WriteDesktopValue(desktop, "WallpaperStyle", style);
            RegCloseKey(desktop);
        }
    }
    SetDesktopWallpaper(file.GetData());
}

// ---- objects

int PictureMenuCommands::CurrentObjectIndex() const
{
    // A result of 0 or more also proves that there is an active picture. Callers rely on this when
    // they dereference GetActivePicture without testing it again.
    const BV::Picture* picture = m_form.GetActivePicture();
    if (!picture || !picture->GetCurrentObject())
        return -1;
    return picture->IndexOfLayer(picture->GetCurrentObject());
}

void PictureMenuCommands::MaskToObjItemClick(TObject*)
{
    BV::Picture* picture = m_form.GetActivePicture();
    // The conditions run left to right, so the object is created only from an existing selection,
    // and the mover tool is chosen only once there is a new object to move.
    if (picture && picture->HasSelection() && PictureCommands::CreateObjectFromSelection(*picture))
        m_form.ToolBars().SelectMoverTool();
}

void PictureMenuCommands::PicToObjItemClick(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture();
        picture && PictureCommands::CreateObjectFromBackground(*picture))
        m_form.ToolBars().SelectMoverTool();
}

void PictureMenuCommands::DuplObjItemClick(TObject*)
{
    const int index = CurrentObjectIndex();
    // The source index and the one after it are passed together, for example 2 and 3 for an object
    // at layer index 2.
    if (index >= 0 &&
        PictureCommands::CreateObjectFromObject(*m_form.GetActivePicture(), index, index + 1, 1, 1))
        m_form.ToolBars().SelectMoverTool();
}

void PictureMenuCommands::DelObjItemClick(TObject*)
{
    if (CurrentObjectIndex() >= 0)
        PictureCommands::DeleteLayer(*m_form.GetActivePicture(),
                                     m_form.GetActivePicture()->GetCurrentObject());
}

// Shared by the four order commands, which differ only in the move kind. Unlike the other object
// commands it passes the current layer's index without testing for a current object, so
// ChangeLayerOrder has to deal with a layer that cannot move.
void PictureMenuCommands::MoveCurrentLayer(unsigned char how)
{
    if (BV::Picture* picture = m_form.GetActivePicture())
        PictureCommands::ChangeLayerOrder(*picture, picture->GetCurrentLayerIndex(), how);
}

void PictureMenuCommands::ObjUpItemClick(TObject*)
{
    MoveCurrentLayer(kToTop);
}

void PictureMenuCommands::ObjDownItemClick(TObject*)
{
    MoveCurrentLayer(kToBottom);
}

void PictureMenuCommands::ObjOneUpItemClick(TObject*)
{
    MoveCurrentLayer(kOneUp);
}

void PictureMenuCommands::ObjOneDownItemClick(TObject*)
{
    MoveCurrentLayer(kOneDown);
}

void PictureMenuCommands::MergeObjItemClick(TObject*)
{
    // The index serves only as a test here; the command itself takes the layer pointer, as in
    // DelObjItemClick.
    if (CurrentObjectIndex() >= 0)
        PictureCommands::MergeLayer(*m_form.GetActivePicture(),
                                    m_form.GetActivePicture()->GetCurrentObject());
}

void PictureMenuCommands::MergeAllObjItemClick(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture())
        PictureCommands::MergeAllLayers(*picture);
}

// Shared by the turn and mirror commands, which each pass a PictureCommands function taking a
// picture and a layer index. The index is tested first, so that function never runs with -1.
void PictureMenuCommands::TurnCurrentObject(bool (*command)(BV::Picture&, int))
{
    const int index = CurrentObjectIndex();
    if (index >= 0 && command(*m_form.GetActivePicture(), index))
        m_form.ToolBars().SelectMoverTool();
}

void PictureMenuCommands::Obj90LeftItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::TurnObjectLeft90);
}

void PictureMenuCommands::Obj90RightItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::TurnObjectRight90);
}

void PictureMenuCommands::Obj180RotItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::TurnObject180);
}

void PictureMenuCommands::ObjFlipHorzItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::MirrorObjectHorizontally);
}

void PictureMenuCommands::ObjFlipVertItemClick(TObject*)
{
    TurnCurrentObject(&PictureCommands::MirrorObjectVertically);
}

// Changes no pixels itself: it sets the mover's kind and then selects the mover, leaving the
// deformation to the user's drag. The kind is set first so that the tool already has it when it
// becomes current. Without a tool service, or if the mode is of another type, the mover is still
// selected but its kind is not changed.
void PictureMenuCommands::SelectDeformKind(unsigned char kind)
{
    if (CurrentObjectIndex() < 0)
        return;
    if (ToolModeSrv* tools = m_form.GetServices().tools)
        if (auto* mover = dynamic_cast<DeformationToolMode*>(tools->GetMode(DeformationToolMode::kId)))
            mover->SetDeformKind(kind);
    m_form.ToolBars().SelectMoverTool();
}

void PictureMenuCommands::ObjSkewItemClick(TObject*)
{
    SelectDeformKind(DeformationToolMode::KindSkew);
}

void PictureMenuCommands::ObjRotFreeItemClick(TObject*)
{
    // The object turns freely by the mover's rotation grip.
    SelectDeformKind(DeformationToolMode::KindRotate);
}

void PictureMenuCommands::ObjVignetteItemClick(TObject*)
{
    if (CurrentObjectIndex() < 0)
        return;
    TVignetteDialog dialog(&m_form);
    // The starting width and the group caption must be in place before the modal run. The caption
    // is replaced because this command uses the vignette dialog for an object.
    dialog.SetPixels(kObjectVignettePixels);
    dialog.GroupBox->SetCaption(LoadRStrGString(kAroundObject).GetData());
    if (dialog.RunModal() != mrOk)
        return;
    // The dialog may have outlived the object or its window.
    const int index = CurrentObjectIndex();
    // The index is looked up afresh after the dialog, so the vignette goes to whatever object is
    // current now, and nothing happens if there is none.
    if (index >= 0)
        PictureCommands::VignetteObjectCentered(*m_form.GetActivePicture(), index, dialog.GetPixels());
}

void PictureMenuCommands::ObjShadowItemClick(TObject*)
{
    TPicFrame* frame = m_form.GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture || !picture->GetCurrentObject())
        return;
    auto dialog = std::make_unique<TShadowDialog>(&m_form);
    // The dialog needs its window before it runs, since it works on that window's object. The
    // modal result is not used here because the dialog applies the shadow itself.
    dialog->SetPictureWindow(frame);
    dialog->RunModal();
}
