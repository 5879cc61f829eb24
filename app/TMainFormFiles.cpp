// New pictures, opening files and pictures into picture windows, saving them, the recent files.
#include "TMainForm.h"

#include "Core.h"
#include "DefaultSession.h"
#include "GFileName.h"
#include "GFunctor.h"
#include "GIniFile.h"
#include "GcForm.h"
#include "GcPictureFramePanel.h"
#include "Layer.h"
#include "LoaderService.h"
#include "LoaderSrv.h"
#include "MainFormSettings.h"
#include "ModalSession.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "RecentFiles.h"
#include "SavePicture.h"
#include "SessionSrv.h"
#include "ShowMessageBox.h"
#include "TMenuItem.h"
#include "TNewDialog.h"
#include "TPicFrame.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// Ids of strings that LoadRStrGString fetches. Those used as a reason in LoadFailureText become
// the second line below the text of kCannotOpen.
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
    // A text without "%s" comes back unchanged and the value is dropped. With "Open %s now" at is
    // 5: Left(5) gives "Open ", Mid(7) gives " now", so + 2 skips the placeholder.
    const int at = text.Find("%s");
    return at < 0 ? text : text.Left(at) + value + text.Mid(at + 2);
}

// What a failed load tells the user: the file named and the reason the loader service gives.
// Without the program's loader service (a stand-in loaded) the plain message of the result.
GString LoadFailureText(const GFileName& fileName, unsigned char result, const LoaderSrv* loader)
{
    // Without a loader to ask, only the result code is left: 1 and 2 have their own texts,
    // anything else, such as the 0xFF that OpenFile uses for a missing service, gives kNoLoader.
    if (!loader)
        return LoadRStrGString(result == 1 ? kFormatNotSupported : result == 2 ? kOutOfMemory : kNoLoader);
    int reason = 0;
    switch (loader->GetLastLoadProblem())
    {
    // NotFound and Cancelled return their own complete text; the other cases only pick the reason
    // for the two-line message at the end.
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
    // A failure without a recorded problem is reported as damage, so the message still has a
    // reason string.
    case LoaderSrv::LoadProblem::None:
    case LoaderSrv::LoadProblem::Damaged:
        reason = kDamaged;
        break;
    }
    return FillIn(LoadRStrGString(kCannotOpen), fileName) + "\n" + LoadRStrGString(reason);
}

} // namespace

// Returns null when there is no picture area or no match. Frames of another class and frames
// without a picture are passed over.
TPicFrame* TMainForm::FindFrameByFileName(const GFileName& fileName) const
{
    if (!FramePanel)
        return nullptr;
    // Exactly: names differing only in case are different files here.
    for (SkinForm* form : FramePanel->GetFrames())
    {
        auto* frame = dynamic_cast<TPicFrame*>(form);
        if (frame && frame->GetPicture() && frame->GetPicture()->GetFileName() == fileName)
            return frame;
    }
    return nullptr;
}

// Gives the window that shows the file, or null if none could be opened. A file that is already
// open is only activated, not loaded again, so unsaved changes in it stay. The recent list gains a
// path only after its window has opened and loses it when the file is missing or fails to load.
TPicFrame* TMainForm::OpenFile(const GFileName& fileName)
{
    if (TPicFrame* open = FindFrameByFileName(fileName))
    {
        FramePanel->SetActiveFrame(open);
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
    const unsigned char result = loader ? loader->Load(fileName, picture, 0, true, true, nullptr) : 0xFF;
    if (result == 0 && picture)
    {
        // OpenPictureWindow takes the picture over and deletes it itself on failure, so it must
        // not be deleted here.
        TPicFrame* frame = OpenPictureWindow(picture);
        if (frame)
            AddRecentFile(fileName, false);
        return frame;
    }
    // Reached also when the loader reports success but delivers no picture. The pointer started as
    // null, and deleting null does nothing.
    delete picture;
    // Only the program's own loader service tells why.
    ShowErrorBox(LoadFailureText(fileName, result,
                                 loader && loader == m_services.loader ? m_services.loader : nullptr));
    AddRecentFile(fileName, true);
    return nullptr;
}

// Takes the picture over in every case: it is either handed to the new frame or deleted here.
// After a null result the caller's pointer must not be used any more.
TPicFrame* TMainForm::OpenPictureWindow(BV::Picture* picture)
{
    if (!picture)
        return nullptr;
    // The panel is tested first, so no session is pushed on a picture that cannot get a window.
    if (!FramePanel || !picture->PushDefaultModalSession())
    {
        delete picture;
        return nullptr;
    }
    picture->SetUndoSettings(g_config.undoSettings);
    // The active picture has to be read before AddFrame, which makes the new window the active
    // one.
    const BV::Picture* current = GetActivePicture();
    const ModalSession* currentTop = current ? current->GetTopModalSession() : nullptr;
    // Read now: the new window's activation may end that session.
    const unsigned char topType = currentTop ? currentTop->GetType() : 0xFF;

    auto* frame = new TPicFrame(picture, FramePanel, m_services.tools);
    FramePanel->AddFrame(frame);
    picture->SetPictureChangedCallback(
        new GFunctor2_void<TMainForm, BV::Picture*, PictureAction*>(this, &TMainForm::OnPictureAction));
    picture->SetCurrentLayerCallback(
        new GFunctor1_void<TMainForm, BV::Picture*>(this, &TMainForm::OnCurrentLayerChanged));
    frame->RegisterDropTargets();

    if (picture->GetLayerCount() > 1)
    {
        if (ObjectManagerPanel)
            ObjectManagerPanel->Show();
        if (const BV::SessionSrv* sessions = Core::GetSessionSrv())
            if (auto* session = dynamic_cast<BV::DefaultSession*>(sessions->GetDefaultSession()))
                session->SetControlVisible(kObjectManagerControl, true);
    }

    // The window that was active before counts here: a tutor session on top of its picture makes
    // the new window open maximized, as the area's maximized mode does.
    if (FramePanel->IsMaximizedMode() || topType == BV::Session::TypeTutorMenu ||
        topType == BV::Session::TypeTutorPageModal)
        frame->Maximize();
    // Added after Maximize, so OnZoomChanged hears of zoom changes from the fitting below onwards.
    frame->AddZoomListener(new GFunctor1_void<TMainForm, TPicFrame*>(this, &TMainForm::OnZoomChanged));
    FitNewPictureWindow(frame);
    frame->Show();
    // Already active since it joined the area, but only now can it come to the front and take the focus.
    FramePanel->SetActiveFrame(frame);
    frame->BringToFront();
    frame->FocusWindow();
    return frame;
}

// The picture gets a numbered name instead of the path of a file and counts as modified from the
// start. Ownership passes to OpenPictureWindow, so picture must not be used after that call.
void TMainForm::OpenUntitledPicture(BV::Picture* picture, bool bringToFront)
{
    if (!picture)
        return;
    GString number;
    number.Format("%d", NextUntitledNumber());
    picture->SetFileName(LoadRStrGString(kUntitledPrefix) + number);
    picture->SetModified(true);
    OpenPictureWindow(picture);
    if (bringToFront)
    {
        if (IsMinimized())
            Restore();
        BringToFront();
    }
}

void TMainForm::FileNew1Execute(TObject*)
{
    // The name is fixed before the dialog runs. Its number comes from the same source as in
    // OpenUntitledPicture: the prefix text plus, say, "3".
    GString number;
    number.Format("%d", NextUntitledNumber());
    const GString name = LoadRStrGString(kNewPicturePrefix) + number;
    std::unique_ptr<TNewDialog> dialog(new TNewDialog(this));
    if (dialog->RunModal() != mrOk)
        return;
    std::unique_ptr<BV::Picture> picture;
    // The size comes from the user, so the allocation can fail; any exception ends the command
    // with a message and no window.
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
        // The paper is made fully opaque: a colour 0x00336699 becomes 0xFF336699.
        const uint32_t paper = 0xFF000000u | dialog->GetPaperColor();
        const GPoint size = picture->GetSize();
        // Filled row by row through GetPixelPtr, so nothing is assumed about how one row follows
        // another in memory.
        for (int y = 0; y < size.y; ++y)
            std::fill_n(pixels->GetPixelPtr(0, y), size.x, paper);
    }
    dialog.reset();
    OpenPictureWindow(picture.release());
}

void TMainForm::FileClose1Execute(TObject*)
{
    if (TPicFrame* frame = GetActiveFrame())
        frame->CloseWindow();
}

void TMainForm::FileSaveItemClick(TObject*)
{
    TPicFrame* frame = GetActiveFrame();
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
    if (SavePictureInPlace(*this, picture, kSaveAsk) == kSaveFailed)
        ShowSaveErrorBox();
}

void TMainForm::FileSaveAsItemClick(TObject*)
{
    TPicFrame* frame = GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    if (SavePictureAs(*this, picture) == kSaveFailed)
        ShowSaveErrorBox();
    // The frame may have gone while the dialog ran.
    if (GetActiveFrame() == frame)
        frame->UpdateCaption();
}

void TMainForm::JPEGWizardItemClick(TObject*)
{
    TPicFrame* frame = GetActiveFrame();
    if (BV::Picture* picture = frame ? frame->GetPicture() : nullptr)
        SavePictureForWeb(*this, picture);
}

// Runs in two passes, first asking all windows, then closing them; the base class is asked last,
// once no window has refused.
bool TMainForm::QueryClose()
{
    if (FramePanel)
    {
        // The most recently used window is asked first, as when the picture area closes them all;
        // closing a window changes the panel's lists.
        const std::vector<SkinForm*> frames = FramePanel->GetActivationOrder();
        // Every window's questions before any window closes: a Cancel at any of them leaves all
        // pictures open.
        struct Step
        {
            CloseStep& step;
            // Runs on every way out of the block, so a refusal also returns the form to None.
            ~Step() { step = CloseStep::None; }
        } step{m_closeStep};
        m_closeStep = CloseStep::Asking;
        for (SkinForm* frame : frames)
            if (!frame->QueryClose())
                return false;
        m_closeStep = CloseStep::Answered;
        if (!FramePanel->CloseAllFrames())
            return false;
    }
    return MainSkinForm::QueryClose();
}

// Does nothing without the user's ini file. A removal rebuilds the menu in any case, an addition
// only when Add returns true.
void TMainForm::AddRecentFile(const GFileName& path, bool remove)
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    RecentFiles list(*ini, g_config.recentFilesNumber);
    if (remove)
    {
        list.Remove(path);
        UpdateRecentMenu();
    }
    else if (list.Add(path))
        UpdateRecentMenu();
}

void TMainForm::UpdateRecentMenu()
{
    TMenuItem* menu = FindMenuItem("MRUFilesMI");
    if (!menu)
        return;
    // The submenu is built anew from the stored list, so without an ini file it ends up empty and
    // hidden.
    menu->Clear();
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (ini)
    {
        const RecentFiles list(*ini, g_config.recentFilesNumber);
        for (const auto& [number, path] : list.GetEntries())
        {
            auto* item = new TMenuItem(this);
            item->SetCaption(RecentFiles::MenuCaption(number, path).GetData());
            item->SetTag(number);
            item->OnClick = [this](TObject* sender) { RecentFileClick(sender); };
            menu->Add(item);
        }
    }
    menu->SetVisible(menu->GetCount() > 0);
}

int TMainForm::updateRecentFiles(int newCount, int oldCount)
{
    int count = RecentFiles::ClampCount(newCount);
    if (std::unique_ptr<GIniFile> ini(OpenUserIni()); ini)
        count = RecentFiles::ChangeCount(*ini, newCount, oldCount);
    g_config.recentFilesNumber = count;
    // Only a smaller number, say 4 after 8, can drop entries that the menu shows; otherwise the
    // menu is left alone.
    if (count < oldCount)
        UpdateRecentMenu();
    return count;
}

void TMainForm::RecentFileClick(TObject* sender)
{
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item)
        return;
    // The path is recovered from the caption that MenuCaption built, not from the tag, and is held
    // in a local because OpenFile may rebuild the menu.
    const GString path = RecentFiles::PathOfCaption(GString(item->GetCaption().c_str()));
    if (!path.IsEmpty())
        OpenFile(GFileName(path));
}
