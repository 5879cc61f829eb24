// The main window's Edit and Selection menus: undo and redo with their captions and the undo and
// redo buttons' histories, the clipboard and the selection commands.
#pragma once
#include "GString.h"

class GPoint;
class GcIconPopupButton;
class TMainForm;
class TObject;
class TPicFrame;
namespace BV
{
class Picture;
} // namespace BV

class EditCommands
{
  public:
    // Works on the form's active picture, its clipboard, its mask dialogs and its undo buttons.
    explicit EditCommands(TMainForm& form);
    EditCommands(const EditCommands&) = delete;
    EditCommands& operator=(const EditCommands&) = delete;

    // Each works on the active picture window's picture; without one they do nothing, except the
    // paste commands, which make a new picture of the clipboard's size.
    void UndoItemClick(TObject* sender);
    void RedoItemClick(TObject* sender);
    void CutItemClick(TObject* sender);
    void EditCopy1Execute(TObject* sender);
    // Pastes as an object: where it was copied from in the same picture, else centred on the mouse
    // over the picture, else centred in the window; then the mover tool.
    void EditPaste1Execute(TObject* sender);
    // Pastes into a new picture of one layer.
    void PastePicItemClick(TObject* sender);
    // Pastes as an object into a new picture.
    void PastePicObjItemClick(TObject* sender);
    void SelectAllMIClick(TObject* sender);
    void DelMaskMIClick(TObject* sender);
    void InvertMaskMIClick(TObject* sender);
    void MaskOfObjItemClick(TObject* sender);
    // Grow, reduce and vignette ask for the pixels; nothing without a selection.
    void MaskMaxItemClick(TObject* sender);
    void MaskMinItemClick(TObject* sender);
    void MaskVignetteItemClick(TObject* sender);
    void MaskLoadItemClick(TObject* sender);
    void MaskSaveItemClick(TObject* sender);
    // The undo (redo) button's list, just before it opens: the names of the active picture's 10
    // newest undoable (redoable) actions, newest first. Without a picture the list stays as it was.
    void FillUndoHistory(GcIconPopupButton* button);
    void FillRedoHistory(GcIconPopupButton* button);
    // A chosen history entry (0 = the newest): undoes (redoes) entry + 1 steps, fewer when the
    // history runs out first.
    void UndoSteps(int entry);
    void RedoSteps(int entry);
    // "Undo" ("Redo"), followed by ": " and the name of the action it would take when there is one.
    static GString GetUndoCaption(const BV::Picture* picture);
    static GString GetRedoCaption(const BV::Picture* picture);
    // The command followed by ": " and the action's name, lower-cased unless keepCase.
    static GString FormatUndoCaption(const GString& command, const GString& actionName, bool keepCase);
    // The undo and redo buttons' states and hints for the active picture.
    void UpdateUndoRedoButtons();
    // The Edit menu's undo and redo items' states and captions for the active picture.
    void UpdateUndoRedoMenuItems();
    // "Unnamed" followed by the number of open picture windows plus one.
    GString ClipboardPictureName() const;
    // Whether the window point lies on the picture within the window.
    static bool PointOverPicture(const TPicFrame& frame, const GPoint& window);

  private:
    // Steps count times through the active picture's history, stopping at the first step that
    // takes nothing; the window's caption and scroll ranges follow when a step was taken.
    void TakeSteps(int count, bool redo);
    // A white picture of the clipboard's size in a new window; none when it cannot be shown.
    TPicFrame* OpenClipboardPicture();
    // Runs the pixel dialog with the captions (title 0 keeps "Vignette"); false on Cancel.
    bool AskSelectionPixels(int groupCaption, int title, int maximum, int& pixels);

    TMainForm& m_form;
};
