// The Edit and Selection menus and the undo and redo buttons: each command works on the active
// picture through an undoable picture command or the clipboard.
#include "TMainForm.h"

#include "Clipboard.h"
#include "Core.h"
#include "GFileName.h"
#include "GTmpWaitCursor.h"
#include "GcIconPopupButton.h"
#include "GcPictureFramePanel.h"
#include "Layer.h"
#include "LoaderService.h"
#include "MainFormSettings.h"
#include "Object.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "TGroupBox.h"
#include "TMenuItem.h"
#include "TOpenDialog.h"
#include "TPicFrame.h"
#include "TSaveDialog.h"
#include "TVignetteDialog.h"
#include "windows.h"

#include <algorithm>
#include <memory>

namespace
{

// Carries clicks on undo, clipboard and selection commands through to ClipboardService and
// PictureCommands. Pasting turns the clipboard's content into an object, picks a place for it and
// adds it as a layer, opening a white picture first when no window is active. Growing, reducing
// and the vignette share one pixel dialog and start it only when there is a selection. Loading and
// saving a mask keep their last folders in g_config. The undo and redo buttons and menu items take
// their texts from the same two caption functions, so both show the same wording.
constexpr int kUndo = 49969;
constexpr int kRedo = 50187;
constexpr int kUnnamed = 50105;
constexpr int kGrowSelection = 49263;
constexpr int kReduceSelection = 49264;
constexpr int kAroundMask = 50102;
constexpr int kMaskTitle = 49722;
constexpr int kMaskNotSaved = 49494;
constexpr ToolModeId kMoverTool = 1;
// The pixel field of the selection commands starts here.
constexpr int kStartPixels = 10;
constexpr int kGrowMaximum = 99;
constexpr int kVignetteMaximum = 63;

// The German texts name their actions as nouns, whose capitals must stay.
#ifdef BROVISTA_GERMAN_BUILD
constexpr bool kKeepActionNameCase = true;
#else
constexpr bool kKeepActionNameCase = false;
#endif

// Half of a size, rounded.
int Half(int size)
{
    // Rounds halves away from zero, alike on both sides: 5 gives 3, -5 gives -3 and -4 gives -2.
    // Plain division would cut -5 down to -2. Negative sizes occur when a pasted object is larger
    // than the view.
    return size >= 0 ? (size + 1) / 2 : -((1 - size) / 2);
}

// Clicks that were queued while a dialog was closing must not reach the picture.
void DropPendingMouseMessages()
{
    MSG message;
    // A null window takes in all windows of this thread, and PM_REMOVE discards each message
    // found. The range covers mouse messages only, so keys and repaints stay queued; the loop ends
    // when none is left.
    while (PeekMessageA(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
    {
    }
}

} // namespace

// ---- captions

GString TMainForm::FormatUndoCaption(const GString& command, const GString& actionName, bool keepCase)
{
    if (actionName.IsEmpty())
        return command;
    // With the command "Undo" and the action "Fill", this gives "Undo: fill", or "Undo: Fill" when
    // the case is kept.
    return command + ": " + (keepCase ? actionName : actionName.ToLower());
}

GString TMainForm::GetUndoCaption(const BV::Picture* picture)
{
    // A null picture or an empty history passes an empty name, which leaves the bare command as
    // the caption.
    return FormatUndoCaption(LoadRStrGString(kUndo),
                             picture && picture->CanUndo() ? picture->GetUndoName() : "",
                             kKeepActionNameCase);
}

GString TMainForm::GetRedoCaption(const BV::Picture* picture)
{
    return FormatUndoCaption(LoadRStrGString(kRedo),
                             picture && picture->CanRedo() ? picture->GetRedoName() : "",
                             kKeepActionNameCase);
}

void TMainForm::UpdateUndoRedoButtons()
{
    // The window is checked before its picture. With no active window the picture is null, which
    // disables both buttons and gives them the bare command as hint.
    const BV::Picture* picture = GetActiveFrame() ? GetActivePicture() : nullptr;
    if (UndoButton)
    {
        UndoButton->SetEnabled(picture && picture->CanUndo());
        UndoButton->SetHint(GetUndoCaption(picture));
    }
    if (RedoButton)
    {
        RedoButton->SetEnabled(picture && picture->CanRedo());
        RedoButton->SetHint(GetRedoCaption(picture));
    }
}

void TMainForm::UpdateUndoRedoMenuItems()
{
    const BV::Picture* picture = GetActiveFrame() ? GetActivePicture() : nullptr;
    // The items are looked up by name on each call, and one that is not found is skipped.
    if (TMenuItem* undo = FindMenuItem("UndoItem"))
    {
        undo->SetEnabled(picture && picture->CanUndo());
        undo->SetCaption(GetUndoCaption(picture).GetData());
    }
    if (TMenuItem* redo = FindMenuItem("RedoItem"))
    {
        redo->SetEnabled(picture && picture->CanRedo());
        redo->SetCaption(GetRedoCaption(picture).GetData());
    }
}

// ---- undo and redo

void TMainForm::UndoItemClick(TObject*)
{
    // The newest entry of the history: one step.
    UndoSteps(0);
}

void TMainForm::RedoItemClick(TObject*)
{
    // Entry 0 is the next step to redo, so one click redoes one step.
    RedoSteps(0);
}

// ---- clipboard

void TMainForm::CutItemClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture(); picture && ClipboardService)
        ClipboardService->Cut(picture);
}

void TMainForm::EditCopy1Execute(TObject*)
{
    if (BV::Picture* picture = GetActivePicture(); picture && ClipboardService)
        ClipboardService->Copy(picture);
}

GString TMainForm::ClipboardPictureName() const
{
    int windows = 0;
    // Only picture windows count; other forms in the panel fail the cast. With two pictures open
    // the new one gets number 3.
    if (FramePanel)
        for (SkinForm* form : FramePanel->GetFrames())
            if (dynamic_cast<TPicFrame*>(form))
                ++windows;
    GString number;
    number.Format("%d", windows + 1);
    return LoadRStrGString(kUnnamed) + number;
}

TPicFrame* TMainForm::OpenClipboardPicture()
{
    const GPoint size = Clipboard::GetContentSize();
    // Without a width and a height there is no picture to make, and callers take the null as the
    // sign to stop.
    if (size.x <= 0 || size.y <= 0)
        return nullptr;
    // Owns the picture until release() hands it to the window, so an exception while it is named
    // or filled does not leak it.
    std::unique_ptr<BV::Picture> picture;
    try
    {
        // A size that cannot be allocated throws here and ends the command quietly, like an empty
        // clipboard size.
        picture = std::make_unique<BV::Picture>(size);
    }
    catch (...)
    {
        return nullptr;
    }
    picture->SetFileName(ClipboardPictureName());
    // Opaque white, so that an object pasted on top with transparent parts shows white behind
    // them.
    picture->GetLayer(0)->GetPixels()->Fill(GColor(255, 255, 255, 255));
    // The window takes the picture over, or deletes it when it cannot be opened.
    return OpenPictureWindow(picture.release());
}

void TMainForm::EditPaste1Execute(TObject*)
{
    if (!ClipboardService || Clipboard::IsEmpty())
        return;
    TPicFrame* frame = GetActiveFrame();
    if (!frame)
        frame = OpenClipboardPicture();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    // Paste fills this in; the file name and position decide below whether the object returns to
    // its old place.
    ClipboardBitmapSourceInfo source;
    BV::Object* object = ClipboardService->Paste(picture, source);
    if (!object)
        return;
    const GPoint size = object->GetSize();
    GPoint at;
    POINT cursor{};
    // The empty name is ruled out first, or a source without a file would match a picture whose
    // name is empty too.
    if (!source.sourceFile.IsEmpty() && source.sourceFile == picture->GetFileName())
    {
        // Back where it was copied from.
        at = source.sourcePosition;
    }
    else if (GetCursorPos(&cursor) &&
             PointOverPicture(*frame, frame->ScreenToClient(GPoint(cursor.x, cursor.y))))
    {
        // The screen position becomes a window position and then a picture position. Half the
        // object's size is then taken off to centre it on the cursor: pointed at x = 100, an
        // object 41 wide starts at 100 - 21 = 79.
        const GPoint pointed = frame->WindowToPicture(frame->ScreenToClient(GPoint(cursor.x, cursor.y)));
        at = GPoint(pointed.x - Half(size.x), pointed.y - Half(size.y));
    }
    else
    {
        // The window's size in picture pixels, so that the object is centred at any zoom.
        const GPoint window = frame->GetSkinClientSize();
        const double zoom = frame->GetZoom();
        const GPoint origin = frame->GetVisibleOrigin();
        // A window 800 wide at zoom 2 shows 400 picture pixels. An object 100 wide leaves 300, so
        // from a visible origin of 50 it starts at 50 + 150 = 200. One 500 wide gives -50 and
        // overhangs evenly on both sides.
        at = GPoint(origin.x + Half(int(window.x / zoom) - size.x),
                    origin.y + Half(int(window.y / zoom) - size.y));
    }
    // The tool changes only when the layer was really added, so that the new object can be moved
    // at once.
    if (PictureCommands::AddLayer(*picture, object, true, at.x, at.y, -1))
        Core::SetToolMode(kMoverTool, false);
}

bool TMainForm::PointOverPicture(const TPicFrame& frame, const GPoint& window)
{
    const BV::Picture* picture = frame.GetPicture();
    if (!picture)
        return false;
    // Both rectangles are in window coordinates. Their overlap leaves out the empty area around a
    // small picture as well as the parts of a large one scrolled out of view.
    const GRect shown =
        frame.PictureRectToWindow(GRect(0, 0, picture->GetWidth(), picture->GetHeight()), false)
            .Intersect(frame.GetSkinClientRect());
    // The right and bottom edges lie outside: a strip from 0 to 100 holds 0 to 99.
    return window.x >= shown.left && window.x < shown.right && window.y >= shown.top &&
           window.y < shown.bottom;
}

void TMainForm::PastePicItemClick(TObject*)
{
    if (!ClipboardService || Clipboard::IsEmpty())
        return;
    TPicFrame* frame = OpenClipboardPicture();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    ClipboardBitmapSourceInfo source;
    // The object serves only as a source of pixels here and never joins the picture, so it is
    // freed at the end of the command.
    std::unique_ptr<BV::Object> object(ClipboardService->Paste(picture, source));
    if (!object)
        return;
    // The pixels as they are, alpha included, so that the new picture has one layer and its
    // transparent parts stay transparent.
    const PixMapARGB32& pixels = *object->GetPixels();
    // Replaces the white that OpenClipboardPicture filled in; blending over it would lose the
    // alpha.
    picture->GetLayer(0)->GetPixels()->CopyRect(pixels, GRect(0, 0, pixels.GetWidth(), pixels.GetHeight()),
                                                GPoint(0, 0));
    frame->InvalidateAll();
}

void TMainForm::PastePicObjItemClick(TObject*)
{
    if (!ClipboardService || Clipboard::IsEmpty())
        return;
    TPicFrame* frame = OpenClipboardPicture();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    ClipboardBitmapSourceInfo source;
    BV::Object* object = ClipboardService->Paste(picture, source);
    if (!object)
        return;
    const GPoint origin = frame->GetVisibleOrigin();
    // Unlike PastePicItemClick, this keeps the white bottom layer and puts the object above it as
    // a layer of its own, at the top left of the visible part.
    PictureCommands::AddLayer(*picture, object, true, origin.x, origin.y, -1);
}

// ---- selection

void TMainForm::SelectAllMIClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture())
    {
        GTmpWaitCursor wait;
        PictureCommands::SelectAll(*picture);
    }
}

void TMainForm::DelMaskMIClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture())
    {
        GTmpWaitCursor wait;
        PictureCommands::ClearSelection(*picture);
    }
}

void TMainForm::InvertMaskMIClick(TObject*)
{
    if (BV::Picture* picture = GetActivePicture())
    {
        GTmpWaitCursor wait;
        PictureCommands::InvertSelection(*picture);
    }
}

void TMainForm::MaskOfObjItemClick(TObject*)
{
    BV::Picture* picture = GetActivePicture();
    const int index = picture ? picture->GetCurrentLayerIndex() : 0;
    // Layer 0 is left out, and a missing picture also yields 0, so one test covers both.
    if (index > 0)
        PictureCommands::SelectionFromLayer(*picture, index);
}

// Returns true only after OK; on cancel pixels keeps the caller's value. The maximum bounds the
// entry, and a title of 0 leaves the dialog's own caption.
bool TMainForm::AskSelectionPixels(int groupCaption, int title, int maximum, int& pixels)
{
    TVignetteDialog dialog(this);
    dialog.SetMaxPixels(maximum);
    dialog.SetPixels(kStartPixels);
    dialog.GroupBox->SetCaption(LoadRStrGString(groupCaption).GetData());
    if (title != 0)
        dialog.SetCaption(LoadRStrGString(title));
    if (dialog.RunModal() != mrOk)
        return false;
    pixels = dialog.GetPixels();
    return true;
}

void TMainForm::MaskMaxItemClick(TObject*)
{
    BV::Picture* picture = GetActivePicture();
    int pixels = 0;
    // The tests run from left to right, so the dialog does not open without a picture and a
    // selection.
    if (picture && picture->HasSelection() &&
        AskSelectionPixels(kGrowSelection, kMaskTitle, kGrowMaximum, pixels))
        PictureCommands::GrowSelection(*picture, pixels);
}

void TMainForm::MaskMinItemClick(TObject*)
{
    BV::Picture* picture = GetActivePicture();
    int pixels = 0;
    // Reducing is growing by a negative amount: an entry of 10 is passed on as -10.
    if (picture && picture->HasSelection() &&
        AskSelectionPixels(kReduceSelection, kMaskTitle, kGrowMaximum, pixels))
        PictureCommands::GrowSelection(*picture, -pixels);
}

void TMainForm::MaskVignetteItemClick(TObject*)
{
    BV::Picture* picture = GetActivePicture();
    int pixels = 0;
    // Has its own, lower maximum of 63 and keeps the dialog's caption by passing 0 as title.
    if (picture && picture->HasSelection() && AskSelectionPixels(kAroundMask, 0, kVignetteMaximum, pixels))
        PictureCommands::VignetteSelection(*picture, pixels);
}

void TMainForm::MaskLoadItemClick(TObject*)
{
    if (!GetActiveFrame() || !MaskLoadDlg)
        return;
    MaskLoadDlg->SetInitialDir(g_config.maskLoadDir.GetData());
    MaskLoadDlg->SetFilterIndex(2);
    MaskLoadDlg->SetOptions(TOpenOptions() << ofHideReadOnly << ofFileMustExist << ofEnableSizing);
    if (!MaskLoadDlg->Execute())
        return;
    const GFileName file(MaskLoadDlg->GetFileName().c_str());
    // Remembered only after the dialog was confirmed; cancelling leaves the folder for the next
    // time as it was.
    g_config.maskLoadDir = file.GetDirectory();
    DropPendingMouseMessages();
    // The window may have gone while the dialog ran.
    if (BV::Picture* picture = GetActivePicture())
        PictureCommands::LoadSelection(*picture, file);
}

void TMainForm::MaskSaveItemClick(TObject*)
{
    if (!GetActiveFrame() || !MaskSaveDlg)
        return;
    MaskSaveDlg->SetFileName("*.hnm");
    // An empty setting leaves the dialog in the process's current folder.
    MaskSaveDlg->SetInitialDir(g_config.maskSaveDir.GetData());
    if (!MaskSaveDlg->Execute())
        return;
    const GFileName file(MaskSaveDlg->GetFileName().c_str());
    g_config.maskSaveDir = file.GetDirectory();
    DropPendingMouseMessages();
    // Fetched again because the active picture may have changed while the dialog ran.
    BV::Picture* picture = GetActivePicture();
    LoaderService* loader = Core::GetLoaderSrv();
    // SaveMask runs only when both the picture and the loader exist. A picture closed meanwhile, a
    // missing loader and a failed write all end in the same message.
    if (!picture || !loader || !loader->SaveMask(file, picture))
        ShowErrorBox(LoadRStrGString(kMaskNotSaved));
}
