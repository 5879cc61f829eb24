// New pictures, opening files and pictures into picture windows, saving them, the recent files.
#include "FileCommands.h"

#include "PrintCommands.h"

#include "Core.h"
#include "DefaultSession.h"
#include "GFileName.h"
#include "GFunctor.h"
#include "GIniFile.h"
#include "GParamSet.h"
#include "GTmpWaitCursor.h"
#include "GcForm.h"
#include "GcPictureFramePanel.h"
#include "Layer.h"
#include "LoaderService.h"
#include "LoaderSrv.h"
#include "MainFormSettings.h"
#include "MergedPicture.h"
#include "ModalSession.h"
#include "OpenDialogEx.h"
#include "OpenFileDlgFilter.h"
#include "PicBrowser.h"
#include "Picture.h"
#include "PictureReactions.h"
#include "PixMapARGB32.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "RecentFiles.h"
#include "SavePicture.h"
#include "SessionSrv.h"
#include "ShowMessageBox.h"
#include "TImageBrowser.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "TMergeImagesDialog.h"
#include "TNewDialog.h"
#include "TPicFrame.h"
#include "TScreen.h"
#include "Tutor.h"
#include "TutorCommands.h"
#include "VantorPicture.h"
#include "ViewCommands.h"
#include "WindowsMenu.h"
#include "dropfiles.h"
#include "folders.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// Ids of texts in the program's string table, read with LoadRStrGString. The texts of
// kFileNotFound and kCannotOpen go through FillIn, which puts the file name at their first "%s";
// the two prefixes get a number from NextUntitledNumber appended.
constexpr int kFileNotFound = 49357;
constexpr int kFormatNotSupported = 50342;
constexpr int kOutOfMemory = 50477;
constexpr int kNoLoader = 49630;
constexpr int kCannotOpen = 50520;
constexpr int kNoPermission = 50521;
constexpr int kEmptyFile = 50522;
constexpr int kUnknownFormat = 50523;
constexpr int kDamaged = 50524;
constexpr int kTooLarge = 50525;
constexpr int kBadHeader = 50526;
constexpr int kUntitledPrefix = 50000;
constexpr int kNewPicturePrefix = 50105;
constexpr int kNoMemoryForPicture = 50381;
// The object manager's control.
constexpr BV::ControlID kObjectManagerControl = 38;

// The text with its first "%s" replaced; the table's text is not trusted as a format.
GString FillIn(const GString& text, const GString& value)
{
    // A text without "%s" comes back unchanged and the value is dropped. Otherwise the two
    // characters are cut out: in "Open %s now" the mark is at 5, so Left(5) keeps "Open " and
    // Mid(7) keeps " now".
    const int at = text.Find("%s");
    return at < 0 ? text : text.Left(at) + value + text.Mid(at + 2);
}

// What a failed load tells the user: the file named and the reason the loader service gives.
// Without the program's loader service (a stand-in loaded) the plain message of the result.
GString LoadFailureText(const GFileName& fileName, unsigned char result, const LoaderSrv* loader)
{
    // Without a loader to ask, the result code alone decides: 1 is an unsupported format, 2 is
    // lack of memory, and any other value, such as the 0xFF that OpenFile uses when there is no
    // loader service, gets the kNoLoader text.
    if (!loader)
        return LoadRStrGString(result == 1 ? kFormatNotSupported : result == 2 ? kOutOfMemory : kNoLoader);
    // Two cases below return a whole message of their own; the others only choose the reason that
    // goes on the second line. The switch has no default, so a new LoadProblem value needs a case
    // here, or reason stays 0 and is looked up as a text id.
    int reason = 0;
    switch (loader->GetLastLoadProblem())
    {
    case LoaderSrv::LoadProblem::NotFound:
        return FillIn(LoadRStrGString(kFileNotFound), "\"" + fileName + "\"");
    case LoaderSrv::LoadProblem::Cancelled:
        return LoadRStrGString(kNoLoader);
    case LoaderSrv::LoadProblem::NoPermission:
        reason = kNoPermission;
        break;
    case LoaderSrv::LoadProblem::Empty:
        reason = kEmptyFile;
        break;
    case LoaderSrv::LoadProblem::UnknownFormat:
        reason = kUnknownFormat;
        break;
    case LoaderSrv::LoadProblem::Unsupported:
        reason = kFormatNotSupported;
        break;
    case LoaderSrv::LoadProblem::BadHeader:
        reason = kBadHeader;
        break;
    case LoaderSrv::LoadProblem::TooLarge:
        reason = kTooLarge;
        break;
    case LoaderSrv::LoadProblem::Error:
        reason = kOutOfMemory;
        break;
    // None can occur here because OpenFile also treats a result of 0 without a picture as a
    // failure.
    case LoaderSrv::LoadProblem::None:
    case LoaderSrv::LoadProblem::Damaged:
        reason = kDamaged;
        break;
    }
    return FillIn(LoadRStrGString(kCannotOpen), fileName) + "\n" + LoadRStrGString(reason);
}

} // namespace

FileCommands::FileCommands(TMainForm& form) : m_form(form), m_print(std::make_unique<PrintCommands>(form)) {}

// Defined here, where PrintCommands.h is included: the unique_ptr needs the complete type to
// delete m_print.
FileCommands::~FileCommands() = default;

int FileCommands::NextUntitledNumber()
{
    // One series serves both FileNew1Execute and OpenUntitledPicture, so their numbers do not
    // repeat each other. A number once taken is not given back.
    return m_untitledCounter++;
}

TPicFrame* FileCommands::FindFrameByFileName(const GFileName& fileName) const
{
    if (!m_form.FramePanel)
        return nullptr;
    // Exactly: names differing only in case are different files here.
    for (SkinForm* form : m_form.FramePanel->GetFrames())
    {
        // The panel holds SkinForm frames of possibly other kinds; those, and picture frames
        // without a picture, are passed over.
        auto* frame = dynamic_cast<TPicFrame*>(form);
        if (frame && frame->GetPicture() && frame->GetPicture()->GetFileName() == fileName)
            return frame;
    }
    return nullptr;
}

// Returns the file's window, whether new or already open, or null after the user has been told why
// it failed. Both failure paths also take the file off the recent list.
TPicFrame* FileCommands::OpenFile(const GFileName& fileName)
{
    // A file that is already open is activated and not read a second time; the recent list stays
    // as it is. A frame found here implies a FramePanel, so the panel is used without a check.
    if (TPicFrame* open = FindFrameByFileName(fileName))
    {
        m_form.FramePanel->SetActiveFrame(open);
        return open;
    }
    if (!fileName.FileExists())
    {
        ShowErrorBox(FillIn(LoadRStrGString(kFileNotFound), "\"" + fileName + "\""));
        AddRecentFile(fileName, true);
        return nullptr;
    }
    BV::Picture* picture = nullptr;
    LoaderService* loader = Core::GetLoaderSrv();
    // 0xFF marks a missing loader service and falls into the same failure path as a failed load.
    const unsigned char result = loader ? loader->Load(fileName, picture, 0, true, true, nullptr) : 0xFF;
    if (result == 0 && picture)
    {
        // From here the picture belongs to OpenPictureWindow, which deletes it when no window can
        // be made. That is why this branch returns without reaching the delete below.
        TPicFrame* frame = OpenPictureWindow(picture);
        if (frame)
            AddRecentFile(fileName, false);
        return frame;
    }
    // Covers a picture left behind by a load that reported failure; for a null pointer it does
    // nothing.
    delete picture;
    // Only the program's own loader service tells why.
    LoaderSrv* own = m_form.GetServices().loader;
    ShowErrorBox(LoadFailureText(fileName, result, loader && loader == own ? own : nullptr));
    AddRecentFile(fileName, true);
    return nullptr;
}

// Takes ownership of the picture in every case: it ends up in a window, or it is deleted and null
// is returned. Callers must not touch the picture after a null result.
TPicFrame* FileCommands::OpenPictureWindow(BV::Picture* picture)
{
    if (!picture)
        return nullptr;
    // The default session pushed here is the one IsHandOverBlocked expects on top of an idle
    // picture. The panel is tested first, so no session is pushed for a picture that cannot get a
    // window.
    if (!m_form.FramePanel || !picture->PushDefaultModalSession())
    {
        delete picture;
        return nullptr;
    }
    picture->SetUndoSettings(g_config.undoSettings);
    // Must be read before AddFrame: the new frame becomes the active one as it joins the panel,
    // and the earlier picture could no longer be found this way.
    const BV::Picture* current = m_form.GetActivePicture();
    const ModalSession* currentTop = current ? current->GetTopModalSession() : nullptr;
    // Read now: the new window's activation may end that session.
    const unsigned char topType = currentTop ? currentTop->GetType() : 0xFF;

    auto* frame = new TPicFrame(picture, m_form.FramePanel, m_form.GetServices().tools);
    m_form.FramePanel->AddFrame(frame);
    if (m_form.PicBrowserForm)
        m_form.PicBrowserForm->AddPicture(picture);
    picture->SetPictureChangedCallback(new GFunctor2_void<PictureReactions, BV::Picture*, PictureAction*>(
        &m_form.Reactions(), &PictureReactions::OnPictureAction));
    picture->SetCurrentLayerCallback(new GFunctor1_void<PictureReactions, BV::Picture*>(
        &m_form.Reactions(), &PictureReactions::OnCurrentLayerChanged));
    frame->RegisterDropTargets();

    // Several layers bring up the object manager, both the panel itself and its control in the
    // default session. A picture with one layer leaves it as it is and does not hide it.
    if (picture->GetLayerCount() > 1)
    {
        if (m_form.ObjectManagerPanel)
            m_form.ObjectManagerPanel->Show();
        if (const BV::SessionSrv* sessions = Core::GetSessionSrv())
            if (auto* session = dynamic_cast<BV::DefaultSession*>(sessions->GetDefaultSession()))
                session->SetControlVisible(kObjectManagerControl, true);
    }

    // A new window is maximized when the panel already works that way, or when the picture active
    // before was in one of the two tutor sessions. This comes before FitNewPictureWindow, so the
    // fit finds the frame in that state.
    if (m_form.FramePanel->IsMaximizedMode() || topType == BV::Session::TypeTutorMenu ||
        topType == BV::Session::TypeTutorPageModal)
        frame->Maximize();
    // Added before the fit below, so that a zoom change made there reaches ViewCommands too.
    frame->AddZoomListener(
        new GFunctor1_void<ViewCommands, TPicFrame*>(&m_form.View(), &ViewCommands::OnZoomChanged));
    m_form.View().FitNewPictureWindow(frame);
    frame->Show();
    // Already active since it joined the area, but only now can it come to the front and take the focus.
    m_form.FramePanel->SetActiveFrame(frame);
    frame->BringToFront();
    frame->FocusWindow();
    return frame;
}

// Takes ownership of the picture, as OpenPictureWindow does. The picture's name is only the prefix
// text and a number, without a folder: with the counter at 3, the prefix followed by 3.
void FileCommands::OpenUntitledPicture(BV::Picture* picture, bool bringToFront)
{
    if (!picture)
        return;
    GString number;
    number.Format("%d", NextUntitledNumber());
    picture->SetFileName(LoadRStrGString(kUntitledPrefix) + number);
    picture->SetModified(true);
    // Back on the screen first: a window opened while the main window is minimised would be
    // fitted into no room at all.
    if (bringToFront && m_form.IsMinimized())
        m_form.Restore();
    OpenPictureWindow(picture);
    if (bringToFront)
        m_form.BringToFront();
}

void FileCommands::FileNew1Execute(TObject*)
{
    // The number is drawn before the dialog runs, so a cancelled dialog uses one up and the next
    // picture's number is one higher.
    GString number;
    number.Format("%d", NextUntitledNumber());
    const GString name = LoadRStrGString(kNewPicturePrefix) + number;
    std::unique_ptr<TNewDialog> dialog(new TNewDialog(&m_form));
    if (dialog->RunModal() != mrOk)
        return;
    // Holds the picture until it is released to OpenPictureWindow at the end, so an early exit in
    // between deletes it.
    std::unique_ptr<BV::Picture> picture;
    try
    {
        picture = std::make_unique<BV::Picture>(GPoint(dialog->GetNewWidth(), dialog->GetNewHeight()));
    }
    catch (...)
    {
        ShowErrorBox(LoadRStrGString(kNoMemoryForPicture));
        return;
    }
    picture->SetResolution(dialog->GetDpiX(), dialog->GetDpiY());
    picture->SetFileName(name);
    if (PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels())
    {
        // The alpha byte is set to 0xFF so that the paper is opaque: a paper colour of 0x00FFFFFF
        // becomes 0xFFFFFFFF. The fill goes row by row through GetPixelPtr and so assumes nothing
        // about how the rows follow each other in memory.
        const uint32_t paper = 0xFF000000u | dialog->GetPaperColor();
        const GPoint size = picture->GetSize();
        for (int y = 0; y < size.y; ++y)
            std::fill_n(pixels->GetPixelPtr(0, y), size.x, paper);
    }
    // The dialog goes before the picture window appears; everything needed from it has to be read
    // above this line.
    dialog.reset();
    OpenPictureWindow(picture.release());
}

void FileCommands::FileClose1Execute(TObject*)
{
    if (TPicFrame* frame = m_form.GetActiveFrame())
        frame->CloseWindow();
}

void FileCommands::FileSaveItemClick(TObject*)
{
    TPicFrame* frame = m_form.GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    const unsigned char kind = picture->GetKind();
    // A layout picture belongs to the program that handed it over: closing hands it back.
    if (kind == kPictureKindLayoutAlpha || kind == kPictureKindLayoutBackground)
    {
        FileClose1Execute(nullptr);
        return;
    }
    // Only kSaveFailed brings up the error box; any other result ends the command without a
    // message.
    if (SavePictureInPlace(m_form, picture, kSaveAsk) == kSaveFailed)
        ShowSaveErrorBox();
}

void FileCommands::FileSaveAsItemClick(TObject*)
{
    TPicFrame* frame = m_form.GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    if (SavePictureAs(m_form, picture) == kSaveFailed)
        ShowSaveErrorBox();
    // The frame may have gone while the dialog ran.
    if (m_form.GetActiveFrame() == frame)
        frame->UpdateCaption();
}

void FileCommands::JPEGWizardItemClick(TObject*)
{
    TPicFrame* frame = m_form.GetActiveFrame();
    if (BV::Picture* picture = frame ? frame->GetPicture() : nullptr)
        SavePictureForWeb(m_form, picture);
}

void FileCommands::PicMergeItemClick(TObject*)
{
    auto dialog = std::make_unique<TMergeImagesDialog>(&m_form);
    if (dialog->RunModal() == mrOk)
    {
        // Lives to the end of the block, so the wait cursor covers both the merging and the
        // opening of the window. When the merge yields no picture, nothing is opened.
        GTmpWaitCursor wait;
        if (BV::Picture* picture =
                CreateMergedPicture(TMergeImagesDialog::GetMergeElems(), dialog->GetCrop()))
            OpenPictureWindow(picture);
    }
}

void FileCommands::SaveCopyButtonClick()
{
    BV::Picture* picture = m_form.GetActivePicture();
    if (!picture)
        return;
    if (SavePictureInPlace(m_form, picture, kSaveAsCopy) == kSaveFailed)
        ShowSaveErrorBox();
}

void FileCommands::AddRecentFile(const GFileName& path, bool remove)
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    RecentFiles list(*ini, g_config.recentFilesNumber);
    // A removal rebuilds the menu every time, an addition only when Add returns true.
    if (remove)
    {
        list.Remove(path);
        UpdateRecentMenu();
    }
    else if (list.Add(path))
        UpdateRecentMenu();
}

void FileCommands::UpdateRecentMenu()
{
    TMenuItem* menu = m_form.FindMenuItem("MRUFilesMI");
    if (!menu)
        return;
    // Emptied before the settings file is opened: without that file the menu stays empty and is
    // hidden at the end, and does not go on showing old entries.
    menu->Clear();
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (ini)
    {
        const RecentFiles list(*ini, g_config.recentFilesNumber);
        for (const auto& [number, path] : list.GetEntries())
        {
            auto* item = new TMenuItem(&m_form);
            // The caption is also where the path is kept: RecentFileClick gets it back with
            // RecentFiles::PathOfCaption. A change to the caption's form must be made in both
            // functions.
            item->SetCaption(RecentFiles::MenuCaption(number, path).GetData());
            item->SetTag(number);
            // The handler holds a plain pointer to this object, so the menu items must not be
            // clicked after it is gone.
            item->OnClick = [this](TObject* sender) { RecentFileClick(sender); };
            menu->Add(item);
        }
    }
    menu->SetVisible(menu->GetCount() > 0);
}

int FileCommands::updateRecentFiles(int newCount, int oldCount)
{
    // The clamped number holds when the settings file cannot be opened; otherwise ChangeCount's
    // result replaces it. Callers should use the returned count, which may differ from the one
    // they asked for.
    int count = RecentFiles::ClampCount(newCount);
    if (std::unique_ptr<GIniFile> ini(OpenUserIni()); ini)
        count = RecentFiles::ChangeCount(*ini, newCount, oldCount);
    g_config.recentFilesNumber = count;
    // Only a lower count rebuilds the menu. Going from 8 to 4 does so at once; going from 4 to 8
    // leaves the menu as it stands until a later rebuild.
    if (count < oldCount)
        UpdateRecentMenu();
    return count;
}

void FileCommands::RecentFileClick(TObject* sender)
{
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item)
        return;
    // The path is copied out of the caption before OpenFile runs, because OpenFile may clear and
    // refill the very menu this item belongs to.
    const GString path = RecentFiles::PathOfCaption(GString(item->GetCaption().c_str()));
    if (!path.IsEmpty())
        OpenFile(GFileName(path));
}

void FileCommands::FileOpen1Execute(TObject*)
{
    LoaderSrv* loader = m_form.GetServices().loader;
    if (!loader)
        return;
    // The dialog starts in the current folder: the folder of the last Open while it runs; before
    // the first, or when that folder is gone, the user's pictures folder (else home), not the
    // program's own folder, which the window made the current one.
    const GFileName previous = GetCurrentDir();
    // The test itself changes the folder: when loadDir can be entered, the loop is skipped.
    // Otherwise the loop stops at the first folder that Windows reports with S_OK and that can be
    // entered; if neither can, the current folder stays as it was.
    if (g_config.loadDir.IsEmpty() || !g_config.loadDir.SetCurrentDir())
        for (const int folder : {CSIDL_MYPICTURES, CSIDL_PROFILE})
        {
            char path[MAX_PATH] = {};
            if (SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK &&
                GFileName(path).SetCurrentDir())
                break;
        }
    OpenDialogEx dialog(*loader, true, true);
    const OpenFileDlgFilter filter(*loader, true);
    dialog.SetFilter(filter.GetFilterText());
    // "All supported graphic formats".
    dialog.SetFilterIndex(2);
    bool browserPressed = false;
    const bool chosen = dialog.Execute(browserPressed);
    // Put back before the result is looked at, so the current folder is restored after a cancel
    // and after the Browser button as well.
    if (!previous.IsEmpty())
        previous.SetCurrentDir();
    // Handled ahead of the chosen files: the Browser button ends the command and opens no file.
    if (browserPressed)
    {
        // The dialog's Browser button: the browser opens at the folder the dialog showed. One that is
        // already open is only brought forward, not closed by the toggle.
        if (!m_form.ImageBrowser)
            m_form.ImageBrowser = new TImageBrowser(&m_form);
        m_form.ImageBrowser->SetFolder(dialog.GetBrowserFolder());
        if (!m_form.ImageBrowser->GetVisible())
            m_form.Windows().BrowserItemClick(nullptr);
        else
            m_form.ImageBrowser->BringToFront();
        return;
    }
    if (!chosen)
        return;
    // The folder is remembered before any file is opened, so it counts for the next Open even when
    // the loads fail.
    const std::vector<GFileName> files = dialog.GetFileNames();
    if (!files.empty())
        g_config.loadDir = files.front().GetDirectory();
    // Each file is opened on its own; one that fails shows its message and the loop goes on with
    // the next.
    for (const GFileName& file : files)
        OpenFile(file);
}

void FileCommands::FileExit1Execute(TObject*)
{
    m_form.CloseWindow();
}

// ---- requests of other instances and dropped files

bool FileCommands::IsHandOverBlocked()
{
    // A modal dialog or a message box disables the main window; a modal form says so itself.
    if (m_form.HandleAllocated() && !IsWindowEnabled(m_form.GetHandle()))
        return true;
    // Looks for modal forms directly, since one may be running while the main window is still
    // enabled. The main form itself is left out.
    if (Screen)
        for (int i = 0; i < Screen->GetFormCount(); ++i)
            if (TCustomForm* form = Screen->GetForm(i); form && form != &m_form && form->IsModal())
                return true;
    // Any session on top other than the default one that OpenPictureWindow pushed means the
    // picture is in a mode, and the request has to wait. Without a picture or a session nothing
    // blocks.
    if (BV::Picture* picture = m_form.GetActivePicture())
        if (ModalSession* top = picture->GetTopModalSession())
            return top->GetType() != BV::Session::TypeDefaultModal;
    return false;
}

// Differs from OpenFile in that it loads the file as a VantorPicture with its alpha decoded,
// leaves the recent files alone and shows no message of its own. When the file is already open,
// its window is activated and the request's page and mode are ignored.
void FileCommands::OpenSiblingPicture(const HandOverRequest& request)
{
    const GFileName file(request.file);
    if (TPicFrame* open = FindFrameByFileName(file))
    {
        m_form.FramePanel->SetActiveFrame(open);
        return;
    }
    LoaderService* loader = Core::GetLoaderSrv();
    if (!loader)
        return;
    GParamSet decode;
    decode.SetBool("DecodeAlpha", true);
    BV::Picture* picture = nullptr;
    // A failed load is reported by the loader service, if at all.
    if (loader->Load(file, picture, BV::VantorPicture::Kind, true, true, &decode) != 0 || !picture)
    {
        delete picture;
        return;
    }
    if (!OpenPictureWindow(picture))
        return;
    // The page wins over the mode: page 5 with mode 2 starts task 5 and ignores the mode, while
    // page 0 with mode 2 selects menu group 2 and then starts tutor page 0. With both 0 the
    // picture is just opened.
    if (request.page != 0)
        m_form.TaskAssistant().StartTutorTask(request.page);
    else if (request.mode != 0)
    {
        if (m_form.TutorPanel)
            m_form.TutorPanel->SetMenuGroup(request.mode);
        m_form.TaskAssistant().StartTutorPage(0);
    }
}

void FileCommands::ResumeHandOver()
{
    // Posted, not sent: the waiting requests are taken up from the message loop, after the code
    // that called this has returned. Nothing is posted when none is waiting.
    if (m_handOver.Pending() != 0 && m_form.HandleAllocated())
        PostMessageA(m_form.GetHandle(), HandOverReceiver::DrainMessage(), 0, 0);
}

void FileCommands::TellWhyHandOverWaits()
{
    if (m_handOver.Pending() == 0)
    {
        m_handOverWaitTold = false;
        return;
    }
    // Not over an open dialog; the requests go on by themselves once the mode ends.
    if (!m_handOverWaitTold && m_form.HandleAllocated() && IsWindowEnabled(m_form.GetHandle()))
        m_handOverWaitTold = m_form.Reactions().IsPictureInMode();
}

void FileCommands::OpenDroppedFiles(WPARAM wParam)
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    // While the picture is in a mode the drop is turned down, but the drop handle must still be
    // released with DragFinish or its memory leaks.
    if (m_form.Reactions().IsPictureInMode())
    {
        DragFinish(drop);
        return;
    }
    // The index 0xFFFFFFFF asks for the number of files and not for a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    std::vector<GFileName> files;
    for (UINT i = 0; i < count; ++i)
    {
        // With no buffer the call returns the name's length without the closing zero, hence one
        // more byte: a name of 8 characters needs a buffer of 9.
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::vector<char> name(length + 1, '\0');
        DragQueryFileA(drop, i, name.data(), length + 1);
        files.emplace_back(name.data());
    }
    // All names are collected first, so the handle is released before OpenFile, which may stop at
    // a message box for each file.
    DragFinish(drop);
    for (const GFileName& file : files)
        OpenFile(file);
}
