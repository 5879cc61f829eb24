// The main window's Picture and Object menus: the whole picture's geometry, crop, scale, page
// size, the desktop wallpaper, the picture information and the histogram, and the commands on the
// current object.
#pragma once

class GFileName;
class GRect;
class TMainForm;
class TObject;
namespace BV
{
class Picture;
} // namespace BV

class PictureMenuCommands
{
  public:
    // Works on the form's active picture; the form owns the commands' dialogs.
    explicit PictureMenuCommands(TMainForm& form);
    PictureMenuCommands(const PictureMenuCommands&) = delete;
    PictureMenuCommands& operator=(const PictureMenuCommands&) = delete;

    void Pic90LeftItemClick(TObject* sender);
    void Pic90RightItemClick(TObject* sender);
    void Pic180ItemClick(TObject* sender);
    void PicFlipHorzItemClick(TObject* sender);
    void PicFlipVertItemClick(TObject* sender);
    // Asks for the angle and turns the active picture by it; an angle of 0 does nothing.
    void PicRotateItemClick(TObject* sender);
    void CropToMaskItemClick(TObject* sender);
    void PicResizeItemClick(TObject* sender);
    void PageSizeItemClick(TObject* sender);
    // The three wallpaper items; the sender tells centred, tiled or stretched.
    void PicWallpaperCenterClick(TObject* sender);
    void PicInfoItemClick(TObject* sender);
    void HistogramItemClick(TObject* sender);
    void MaskToObjItemClick(TObject* sender);
    void PicToObjItemClick(TObject* sender);
    void DuplObjItemClick(TObject* sender);
    void DelObjItemClick(TObject* sender);
    void ObjUpItemClick(TObject* sender);
    void ObjDownItemClick(TObject* sender);
    void ObjOneUpItemClick(TObject* sender);
    void ObjOneDownItemClick(TObject* sender);
    void MergeObjItemClick(TObject* sender);
    void MergeAllObjItemClick(TObject* sender);
    void Obj90LeftItemClick(TObject* sender);
    void Obj90RightItemClick(TObject* sender);
    void Obj180RotItemClick(TObject* sender);
    void ObjFlipHorzItemClick(TObject* sender);
    void ObjFlipVertItemClick(TObject* sender);
    // The mover tool with its skew or its rotation; nothing without a current object.
    void ObjSkewItemClick(TObject* sender);
    void ObjRotFreeItemClick(TObject* sender);
    void ObjVignetteItemClick(TObject* sender);
    // Runs the shadow dialog for the active window's current object, which the dialog applies.
    void ObjShadowItemClick(TObject* sender);
    // Crops the active picture to its selection's bounds; false without a selection.
    bool CropToSelection();
    // Crops the active picture to the rectangle (picture coordinates), under a wait cursor.
    bool CropPictureToRect(const GRect& rect);
    // The BMP file the wallpaper commands write: in the program's Windows folder, named after the
    // product and "Background".
    static GFileName GetWallpaperFileName();

  private:
    // The active window's caption and scroll ranges after the picture's size changed.
    void RefreshPictureSize();
    // The current object's layer index; -1 without an active picture or current object.
    int CurrentObjectIndex() const;
    void MoveCurrentLayer(unsigned char how);
    void SelectDeformKind(unsigned char kind);
    // Runs the object command on the current object; the mover tool follows its success.
    void TurnCurrentObject(bool (*command)(BV::Picture&, int));

    TMainForm& m_form;
};
