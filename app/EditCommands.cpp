// The Edit and Selection menus and the undo and redo buttons: each command works on the active
// picture through an undoable picture command or the clipboard.
#include "EditCommands.h"

#include "Clipboard.h"
#include "Core.h"
#include "FileCommands.h"
#include "GFileName.h"
#include "GTmpWaitCursor.h"
#include "GcIconPopupButton.h"
#include "GcPictureFramePanel.h"
#include "Layer.h"
#include "LoaderService.h"
#include "MainFormSettings.h"
#include "ModalSession.h"
#include "Object.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "TGroupBox.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "TOpenDialog.h"
#include "TPicFrame.h"
#include "TSaveDialog.h"
#include "TVignetteDialog.h"
#include "ToolBarCommands.h"
#include "windows.h"

#include <algorithm>
#include <memory>

namespace
{

constexpr int kUndo = 49969;
constexpr int kRedo = 50187;
constexpr int kUnnamed = 50105;
constexpr int kGrowSelection = 49263;
constexpr int kReduceSelection = 49264;
constexpr int kAroundMask = 50102;
constexpr int kMaskTitle = 49722;
constexpr int kMaskNotSaved = 49494;
constexpr ToolModeId kMoverTool = 1;
// The undo and redo popups list no more steps than this.
constexpr size_t kListedSteps = 10;
// The pixel field of the selection commands starts here.
constexpr int kStartPixels = 10;
// The upper limit given to the pixel dialog for growing and reducing alike; the vignette has its
// own, lower one.
constexpr int kGrowMaximum = 99;
constexpr int kVignetteMaximum = 63;

// The German texts name their actions as nouns, whose capitals must stay.
#ifdef BROVISTA_GERMAN_BUILD
constexpr bool kKeepActionNameCase = true;
#else
// Other builds lower-case the action within the caption, so that an action named "Fill Area" reads
// "fill area" after the colon.
constexpr bool kKeepActionNameCase = false;
#endif

// Half of a size, rounded.
int Half(int size)
{
    // Odd sizes round away from zero on both sides: 5 gives 3, -5 gives -3, while 4 and -4 give 2
    // and -2. Negative sizes arise in pasting when the object is larger than the visible part of
    // the picture.
    return size >= 0 ? (size + 1) / 2 : -((1 - size) / 2);
}

// Clicks that were queued while a dialog was closing must not reach the picture.
void DropPendingMouseMessages()
{
    MSG message;
    // A null window means any window of this thread. Each call removes one message of the mouse
    // range and the loop ends when none is left; keyboard and other messages stay queued.
    while (PeekMessageA(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
    {
    }
}

} // namespace

EditCommands::EditCommands(TMainForm& form) : m_form(form) {}

// ---- captions

GString EditCommands::FormatUndoCaption(const GString& command, const GString& actionName, bool keepCase)
{
    // Without an action the bare command is returned, so no colon is left dangling in menus and
    // hints.
    if (actionName.IsEmpty())
        return command;
    return command + ": " + (keepCase ? actionName : actionName.ToLower());
}

GString EditCommands::GetUndoCaption(const BV::Picture* picture)
{
    // No picture and an empty history are treated alike: both pass an empty name, which yields the
    // bare command.
    return FormatUndoCaption(LoadRStrGString(kUndo),
                             picture && picture->CanUndo() ? picture->GetUndoName() : "",
                             kKeepActionNameCase);
}

GString EditCommands::GetRedoCaption(const BV::Picture* picture)
{
    return FormatUndoCaption(LoadRStrGString(kRedo),
                             picture && picture->CanRedo() ? picture->GetRedoName() : "",
                             kKeepActionNameCase);
}

void EditCommands::UpdateUndoRedoButtons()
{
    // Without an active window the picture counts as null, which disables both buttons and reduces
    // their hints to the bare commands.
    const BV::Picture* picture = m_form.GetActiveFrame() ? m_form.GetActivePicture() : nullptr;
    const ToolBarCommands& bars = m_form.ToolBars();
    // Either button may be missing from the tool bars; the other is still updated.
    if (bars.UndoButton)
    {
        bars.UndoButton->SetEnabled(picture && picture->CanUndo());
        bars.UndoButton->SetHint(GetUndoCaption(picture));
    }
    if (bars.RedoButton)
    {
        bars.RedoButton->SetEnabled(picture && picture->CanRedo());
        bars.RedoButton->SetHint(GetRedoCaption(picture));
    }
}

void EditCommands::UpdateUndoRedoMenuItems()
{
    const BV::Picture* picture = m_form.GetActiveFrame() ? m_form.GetActivePicture() : nullptr;
    // The item is looked up by its name on every call, and a menu without it is skipped. State and
    // caption come from the same picture, so a disabled item shows no action name.
    if (TMenuItem* undo = m_form.FindMenuItem("UndoItem"))
    {
        undo->SetEnabled(picture && picture->CanUndo());
        undo->SetCaption(GetUndoCaption(picture).GetData());
    }
    if (TMenuItem* redo = m_form.FindMenuItem("RedoItem"))
    {
        redo->SetEnabled(picture && picture->CanRedo());
        redo->SetCaption(GetRedoCaption(picture).GetData());
    }
}

// ---- undo and redo

void EditCommands::UndoItemClick(TObject*)
{
    // The newest entry of the history: one step.
    UndoSteps(0);
}

void EditCommands::RedoItemClick(TObject*)
{
    RedoSteps(0);
}

// ---- undo and redo histories

namespace
{

// The names of the newest actions of the list, newest first; every entry runs the one callback,
// which learns the chosen entry from the button.
void FillHistory(GcIconPopupButton& button, const PictureActionVector& actions,
                 const std::shared_ptr<IPBItem::Action>& choose)
{
    // The old entries go first, so an empty history leaves an empty list rather than outdated
    // steps.
    button.ClearItems();
    // With 25 actions, i runs from 0 to 9 and the entries come from indexes 24 down to 15. With no
    // actions the loop does not run, so the unsigned size() - 1 below cannot wrap round.
    const size_t count = std::min(actions.size(), kListedSteps);
    for (size_t i = 0; i < count; ++i)
    {
        IPBItem item;
        // The newest action is at the back.
        item.text = actions[actions.size() - 1 - i]->GetName();
        // All entries share one callback object; the position in the list is what tells them
        // apart.
        item.action = choose;
        button.GetItems().push_back(item);
    }
}

// An entry of the undo or redo list: takes the steps up to the entry chosen in the button.
class StepsToEntry : public IPBItem::Action
{
  public:
    // Keeps a reference to the commands and a pointer to UndoSteps or RedoSteps, so the object
    // must not be invoked after the EditCommands is gone.
    StepsToEntry(EditCommands& edit, void (EditCommands::*steps)(int)) : m_edit(edit), m_steps(steps) {}
    // The list is newest first, so the selected index is the entry number as it stands: index 2
    // calls the method with 2, which takes three steps.
    void Invoke(GcIconPopupButton* chosen) override { (m_edit.*m_steps)(chosen->GetSelectedIndex()); }
    // Equality is identity: two callbacks made for the same method still count as different.
    bool IsEqual(const IPBItem::Action& other) const override { return &other == this; }

  private:
    EditCommands& m_edit;
    void (EditCommands::*m_steps)(int);
};

} // namespace

void EditCommands::FillUndoHistory(GcIconPopupButton* button)
{
    // The history is read from the topmost modal session of the picture, not from the picture
    // itself. When the button, picture or session is missing, the return comes before FillHistory
    // and its clearing of the list.
    const BV::Picture* picture = m_form.GetActivePicture();
    const ModalSession* session = picture ? picture->GetTopModalSession() : nullptr;
    if (!button || !session)
        return;
    FillHistory(*button, session->GetUndoList(),
                std::make_shared<StepsToEntry>(*this, &EditCommands::UndoSteps));
}

void EditCommands::FillRedoHistory(GcIconPopupButton* button)
{
    // The redo list goes through the same filler, so the action at its back becomes entry 0 and is
    // the first one redone.
    const BV::Picture* picture = m_form.GetActivePicture();
    const ModalSession* session = picture ? picture->GetTopModalSession() : nullptr;
    if (!button || !session)
        return;
    FillHistory(*button, session->GetRedoList(),
                std::make_shared<StepsToEntry>(*this, &EditCommands::RedoSteps));
}

void EditCommands::UndoSteps(int entry)
{
    // Entries count from 0 and steps from 1: entry 0 takes one step. An entry of -1 would give 0
    // steps, which TakeSteps ignores.
    TakeSteps(entry + 1, false);
}

void EditCommands::RedoSteps(int entry)
{
    TakeSteps(entry + 1, true);
}

void EditCommands::TakeSteps(int count, bool redo)
{
    BV::Picture* picture = m_form.GetActivePicture();
    if (!picture || count <= 0)
        return;
    GTmpWaitCursor wait;
    int done = 0;
    // The first step that reports false ends the loop: asked for 5 with 3 left in the history,
    // done ends at 3.
    while (done < count && (redo ? picture->Redo() : picture->Undo()))
        ++done;
    // The active window is fetched after the steps and compared with the picture they ran on, so
    // another window is not refreshed by mistake. A size change in the history is why the scroll
    // ranges follow too.
    if (TPicFrame* frame = m_form.GetActiveFrame(); done > 0 && frame && frame->GetPicture() == picture)
    {
        frame->UpdateCaption();
        frame->UpdateScrollRanges();
    }
}

// ---- clipboard

void EditCommands::CutItemClick(TObject*)
{
    // Needs both a picture and the form's clipboard service; without either the command does
    // nothing.
    if (BV::Picture* picture = m_form.GetActivePicture(); picture && m_form.ClipboardService)
        m_form.ClipboardService->Cut(picture);
}

void EditCommands::EditCopy1Execute(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture(); picture && m_form.ClipboardService)
        m_form.ClipboardService->Copy(picture);
}

GString EditCommands::ClipboardPictureName() const
{
    // The frame panel's list is typed for any skin form, so the cast picks out the picture
    // windows.
    int windows = 0;
    if (m_form.FramePanel)
        for (SkinForm* form : m_form.FramePanel->GetFrames())
            if (dynamic_cast<TPicFrame*>(form))
                ++windows;
    GString number;
    // With two picture windows open the number is 3.
    number.Format("%d", windows + 1);
    return LoadRStrGString(kUnnamed) + number;
}

TPicFrame* EditCommands::OpenClipboardPicture()
{
    // A clipboard without a usable size ends here, before a picture or window is made.
    const GPoint size = Clipboard::GetContentSize();
    if (size.x <= 0 || size.y <= 0)
        return nullptr;
    std::unique_ptr<BV::Picture> picture;
    try
    {
        // Any exception from the construction, such as a lack of memory for a huge size, becomes a
        // null result, which the paste commands take as a reason to stop quietly.
        picture = std::make_unique<BV::Picture>(size);
    }
    catch (...)
    {
        return nullptr;
    }
    // Named before its window opens, so the count behind the name does not include the new picture
    // itself.
    picture->SetFileName(ClipboardPictureName());
    // Opaque white is the ground that pasted objects lie on; PastePicItemClick copies the
    // clipboard's pixels over it.
    picture->GetLayer(0)->GetPixels()->Fill(GColor(255, 255, 255, 255));
    // The window takes the picture over, or deletes it when it cannot be opened.
    return m_form.Files().OpenPictureWindow(picture.release());
}

void EditCommands::EditPaste1Execute(TObject*)
{
    // Checked before anything is opened, so an empty clipboard does not leave a blank new picture
    // behind.
    if (!m_form.ClipboardService || Clipboard::IsEmpty())
        return;
    TPicFrame* frame = m_form.GetActiveFrame();
    if (!frame)
        frame = OpenClipboardPicture();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    ClipboardBitmapSourceInfo source;
    // Paste also fills source, which the choice of position below reads.
    BV::Object* object = m_form.ClipboardService->Paste(picture, source);
    if (!object)
        return;
    const GPoint size = object->GetSize();
    GPoint at;
    POINT cursor{};
    // An empty source name must not count as a match, or it would equal the name of a picture that
    // has none.
    if (!source.sourceFile.IsEmpty() && source.sourceFile == picture->GetFileName())
    {
        // Back where it was copied from.
        at = source.sourcePosition;
    }
    else if (GetCursorPos(&cursor) &&
             PointOverPicture(*frame, frame->ScreenToClient(GPoint(cursor.x, cursor.y))))
    {
        // Half the object's size is taken off to centre it on the pointer: an object 101 wide
        // pointed at x 200 starts at 200 - 51 = 149.
        const GPoint pointed = frame->WindowToPicture(frame->ScreenToClient(GPoint(cursor.x, cursor.y)));
        at = GPoint(pointed.x - Half(size.x), pointed.y - Half(size.y));
    }
    else
    {
        // The window's size in picture pixels, so that the object is centred at any zoom.
        const GPoint window = frame->GetSkinClientSize();
        // A window 800 wide at zoom 2.0 shows 400 picture pixels, so an object 100 wide starts
        // Half(300) = 150 right of the visible origin. One 600 wide starts at Half(-200) = -100,
        // overhanging equally on both sides.
        const double zoom = frame->GetZoom();
        const GPoint origin = frame->GetVisibleOrigin();
        at = GPoint(origin.x + Half(int(window.x / zoom) - size.x),
                    origin.y + Half(int(window.y / zoom) - size.y));
    }
    // The tool changes only when the layer was added, so a failed paste leaves the user's tool
    // alone.
    if (PictureCommands::AddLayer(*picture, object, true, at.x, at.y, -1))
        Core::SetToolMode(kMoverTool, false);
}

bool EditCommands::PointOverPicture(const TPicFrame& frame, const GPoint& window)
{
    const BV::Picture* picture = frame.GetPicture();
    if (!picture)
        return false;
    // The picture's rectangle is mapped to window coordinates and cut to the client area, so parts
    // scrolled out of view do not count.
    const GRect shown =
        frame.PictureRectToWindow(GRect(0, 0, picture->GetWidth(), picture->GetHeight()), false)
            .Intersect(frame.GetSkinClientRect());
    // Left and top belong to the area, right and bottom do not: with a span from 0 to 100, 99 is
    // inside and 100 is outside.
    return window.x >= shown.left && window.x < shown.right && window.y >= shown.top &&
           window.y < shown.bottom;
}

void EditCommands::PastePicItemClick(TObject*)
{
    if (!m_form.ClipboardService || Clipboard::IsEmpty())
        return;
    // A new window is opened even when another picture is active, unlike in EditPaste1Execute.
    TPicFrame* frame = OpenClipboardPicture();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    ClipboardBitmapSourceInfo source;
    // The object serves only as a source of pixels and is not added to the picture, so it is
    // deleted on return.
    std::unique_ptr<BV::Object> object(m_form.ClipboardService->Paste(picture, source));
    if (!object)
        return;
    // The pixels as they are, alpha included, so that the new picture has one layer and its
    // transparent parts stay transparent.
    const PixMapARGB32& pixels = *object->GetPixels();
    picture->GetLayer(0)->GetPixels()->CopyRect(pixels, GRect(0, 0, pixels.GetWidth(), pixels.GetHeight()),
                                                GPoint(0, 0));
    // The pixels went straight into the layer and not through a picture command, so the window is
    // told to repaint here.
    frame->InvalidateAll();
}

void EditCommands::PastePicObjItemClick(TObject*)
{
    if (!m_form.ClipboardService || Clipboard::IsEmpty())
        return;
    TPicFrame* frame = OpenClipboardPicture();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    ClipboardBitmapSourceInfo source;
    BV::Object* object = m_form.ClipboardService->Paste(picture, source);
    if (!object)
        return;
    // The object goes to the top left of what the new window shows, and the current tool is kept.
    const GPoint origin = frame->GetVisibleOrigin();
    PictureCommands::AddLayer(*picture, object, true, origin.x, origin.y, -1);
}

// ---- selection

void EditCommands::SelectAllMIClick(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture())
    {
        // The wait cursor lasts until the end of this block and so covers the whole command.
        GTmpWaitCursor wait;
        PictureCommands::SelectAll(*picture);
    }
}

void EditCommands::DelMaskMIClick(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture())
    {
        GTmpWaitCursor wait;
        PictureCommands::ClearSelection(*picture);
    }
}

void EditCommands::InvertMaskMIClick(TObject*)
{
    if (BV::Picture* picture = m_form.GetActivePicture())
    {
        GTmpWaitCursor wait;
        PictureCommands::InvertSelection(*picture);
    }
}

void EditCommands::MaskOfObjItemClick(TObject*)
{
    BV::Picture* picture = m_form.GetActivePicture();
    // Index 0 stands for the bottom layer as well as for no picture, so the test below leaves both
    // out and the selection is made from higher layers only.
    const int index = picture ? picture->GetCurrentLayerIndex() : 0;
    if (index > 0)
        PictureCommands::SelectionFromLayer(*picture, index);
}

bool EditCommands::AskSelectionPixels(int groupCaption, int title, int maximum, int& pixels)
{
    TVignetteDialog dialog(&m_form);
    dialog.SetMaxPixels(maximum);
    // The field starts at the same value each time; the last answer is not remembered.
    dialog.SetPixels(kStartPixels);
    dialog.GroupBox->SetCaption(LoadRStrGString(groupCaption).GetData());
    // A title of 0 means that the dialog keeps the caption it was built with.
    if (title != 0)
        dialog.SetCaption(LoadRStrGString(title));
    // On Cancel pixels is left untouched, and the callers use it only after true.
    if (dialog.RunModal() != mrOk)
        return false;
    pixels = dialog.GetPixels();
    return true;
}

void EditCommands::MaskMaxItemClick(TObject*)
{
    BV::Picture* picture = m_form.GetActivePicture();
    int pixels = 0;
    // The selection is tested before the dialog, so the user is not asked for a number that could
    // not be used.
    if (picture && picture->HasSelection() &&
        AskSelectionPixels(kGrowSelection, kMaskTitle, kGrowMaximum, pixels))
        PictureCommands::GrowSelection(*picture, pixels);
}

void EditCommands::MaskMinItemClick(TObject*)
{
    BV::Picture* picture = m_form.GetActivePicture();
    int pixels = 0;
    // Reducing is growing by a negative amount: an answer of 5 is passed on as -5. The dialog
    // itself deals in the positive number.
    if (picture && picture->HasSelection() &&
        AskSelectionPixels(kReduceSelection, kMaskTitle, kGrowMaximum, pixels))
        PictureCommands::GrowSelection(*picture, -pixels);
}

void EditCommands::MaskVignetteItemClick(TObject*)
{
    BV::Picture* picture = m_form.GetActivePicture();
    int pixels = 0;
    // The vignette passes 0 for the title and its own maximum, and gives the amount to a separate
    // picture command.
    if (picture && picture->HasSelection() && AskSelectionPixels(kAroundMask, 0, kVignetteMaximum, pixels))
        PictureCommands::VignetteSelection(*picture, pixels);
}

void EditCommands::MaskLoadItemClick(TObject*)
{
    if (!m_form.GetActiveFrame() || !m_form.MaskLoadDlg)
        return;
    m_form.MaskLoadDlg->SetInitialDir(g_config.maskLoadDir.GetData());
    // Filter indexes count from 1, so this preselects the second filter.
    m_form.MaskLoadDlg->SetFilterIndex(2);
    // The options are set afresh before each run. With ofFileMustExist the dialog itself turns
    // down names of files that do not exist.
    m_form.MaskLoadDlg->SetOptions(TOpenOptions() << ofHideReadOnly << ofFileMustExist << ofEnableSizing);
    if (!m_form.MaskLoadDlg->Execute())
        return;
    const GFileName file(m_form.MaskLoadDlg->GetFileName().c_str());
    // Remembered once a file is chosen, whether or not it then loads; Cancel returns earlier and
    // keeps the old folder.
    g_config.maskLoadDir = file.GetDirectory();
    DropPendingMouseMessages();
    // The window may have gone while the dialog ran.
    if (BV::Picture* picture = m_form.GetActivePicture())
        PictureCommands::LoadSelection(*picture, file);
}

void EditCommands::MaskSaveItemClick(TObject*)
{
    if (!m_form.GetActiveFrame() || !m_form.MaskSaveDlg)
        return;
    // Each run starts from the pattern rather than the name saved last.
    m_form.MaskSaveDlg->SetFileName("*.hnm");
    // An empty setting leaves the dialog in the process's current folder.
    m_form.MaskSaveDlg->SetInitialDir(g_config.maskSaveDir.GetData());
    if (!m_form.MaskSaveDlg->Execute())
        return;
    const GFileName file(m_form.MaskSaveDlg->GetFileName().c_str());
    // Loading and saving remember separate folders, so a choice in one dialog does not move the
    // other.
    g_config.maskSaveDir = file.GetDirectory();
    DropPendingMouseMessages();
    // Fetched after the dialog has closed, as the picture active before it may be gone by now.
    BV::Picture* picture = m_form.GetActivePicture();
    LoaderService* loader = Core::GetLoaderSrv();
    // A missing picture, a missing loader and a failed write all end in the same message. The
    // order of the tests keeps SaveMask from being called through a null loader or with a null
    // picture.
    if (!picture || !loader || !loader->SaveMask(file, picture))
        ShowErrorBox(LoadRStrGString(kMaskNotSaved));
}
