// The main window's answers to the requests of other instances and sibling programs.
#include "FileCommands.h"

#include "Core.h"
#include "DVDLayoutAlphaPicture.h"
#include "DVDLayoutBackgroundPicture.h"
#include "GParamSet.h"
#include "GcEditorPicture.h"
#include "GcPictureFramePanel.h"
#include "LoaderService.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PrintCommands.h"
#include "ShowMessageBox.h"
#include "TMainForm.h"
#include "TPicFrame.h"
#include "TemplateEditorPicture.h"
#include "Tutor.h"
#include "TutorCommands.h"

#include <algorithm>
#include <memory>
#include <strings.h>

namespace
{

// The rectangle of a template editor's request, its corners in order.
GRect RequestRect(const HandOverRequest& request)
{
    // The corners may come in any order: left 90 and right 10 give a rectangle from 10 to 90.
    return GRect(std::min(request.left, request.right), std::min(request.top, request.bottom),
                 std::max(request.left, request.right), std::max(request.top, request.bottom));
}

void SelectRequestRect(BV::Picture& picture, const HandOverRequest& request)
{
    PictureCommands::SelectRectangle(picture, 0, RequestRect(request), 0);
}

} // namespace

// Goes through the frame panel's windows and returns the first match. Apart from the case of
// letters the paths are compared as they stand: "/a/Menu.png" finds "/A/menu.PNG", but "menu.png"
// alone does not.
TPicFrame* FileCommands::FindFrameByFileNameNoCase(const GFileName& fileName) const
{
    if (!m_form.FramePanel)
        return nullptr;
    for (SkinForm* form : m_form.FramePanel->GetFrames())
    {
        // A form that is no picture window, or a window without a picture, is passed over.
        auto* frame = dynamic_cast<TPicFrame*>(form);
        if (frame && frame->GetPicture() &&
            strcasecmp(frame->GetPicture()->GetFileName().GetData(), fileName.GetData()) == 0)
            return frame;
    }
    return nullptr;
}

void FileCommands::HandleHandOverRequest(const HandOverRequest& request)
{
    // Done before the dispatch, so that the windows and messages of the request do not come up
    // behind a minimized main window.
    if (m_form.IsMinimized())
        m_form.Restore();
    switch (request.code)
    {
    case kHandOverOpen:
        OpenFile(GFileName(request.file));
        break;
    case kHandOverPrintLayout:
        m_print->AddFileToLayoutPrint(request.file, request.last);
        break;
    case kHandOverDvdLayout:
        OpenDvdLayout(request);
        break;
    case kHandOverDvdLayoutBackground:
        OpenDvdLayoutBackground(request);
        break;
    case kHandOverSkinEditor:
        OpenSkinEditorPicture(request);
        break;
    case kHandOverTemplateEditor:
        OpenTemplateEditorPicture(request);
        break;
    case kHandOverAssistant:
        // The task runs on the picture of the request: when that did not open, on none.
        if (OpenFile(GFileName(request.file)))
            m_form.TaskAssistant().StartTutorTask(request.page);
        break;
    case kHandOverVantorOpen:
        OpenSiblingPicture(request);
        break;
    case kHandOverVantorStart:
        // The two halves are independent: mode 0 leaves the assistant alone, an empty file name
        // opens nothing, and a request may carry both.
        if (request.mode != 0)
        {
            if (m_form.TutorPanel)
                m_form.TutorPanel->SetMenuGroup(request.mode);
            m_form.TaskAssistant().StartTutorPage(0);
        }
        if (!request.file.IsEmpty())
            OpenFile(GFileName(request.file));
        break;
    default:
        // Codes no program sends any more are taken and dropped.
        break;
    }
}

// The caller owns the result. None stands for three cases: no loader service, an error code from
// the loader, or success without a picture.
BV::Picture* FileCommands::LoadPlain(const GFileName& fileName, bool alpha)
{
    LoaderService* loader = Core::GetLoaderSrv();
    if (!loader)
        return nullptr;
    GParamSet options;
    if (alpha)
        options.SetBool("DecodeAlpha", true);
    BV::Picture* picture = nullptr;
    if (loader->Load(fileName, picture, 0, false, true, alpha ? &options : nullptr) != 0 || !picture)
    {
        // Frees a picture that was set despite the error code; deleting null does nothing.
        delete picture;
        return nullptr;
    }
    return picture;
}

// The loaded picture stays owned here and is freed on return; the window gets the layout picture
// made from it.
void FileCommands::OpenDvdLayout(const HandOverRequest& request)
{
    std::unique_ptr<BV::Picture> loaded(LoadPlain(GFileName(request.file), true));
    if (!loaded)
        return;
    std::unique_ptr<DVDLayoutAlphaPicture> layout;
    try
    {
        // A constructor that throws ends the request without a window, and the unique_ptr frees
        // the loaded picture.
        layout = std::make_unique<DVDLayoutAlphaPicture>(*loaded);
    }
    catch (...)
    {
        return;
    }
    layout->SetEventName(request.layout);
    // The ownership must be released here: OpenPictureWindow deletes a refused picture itself, and
    // a pointer still held would delete it again.
    OpenPictureWindow(layout.release());
}

// Needs both files: the first is loaded without options, the second with its alpha decoded. When
// the second fails, the first is freed and no window opens.
void FileCommands::OpenDvdLayoutBackground(const HandOverRequest& request)
{
    std::unique_ptr<BV::Picture> background(LoadPlain(GFileName(request.file), false));
    if (!background)
        return;
    std::unique_ptr<BV::Picture> alpha(LoadPlain(GFileName(request.secondFile), true));
    if (!alpha)
        return;
    std::unique_ptr<DVDLayoutBackgroundPicture> layout;
    try
    {
        layout = std::make_unique<DVDLayoutBackgroundPicture>(*background, *alpha);
    }
    catch (...)
    {
        return;
    }
    layout->SetEventName(request.layout);
    OpenPictureWindow(layout.release());
}

void FileCommands::OpenSkinEditorPicture(const HandOverRequest& request)
{
    LoaderService* loader = Core::GetLoaderSrv();
    BV::Picture* picture = nullptr;
    // Asks the loader for a picture of the skin editor's kind, which LoadPlain does not do. The
    // pointer is raw because Load fills it by reference.
    if (!loader ||
        loader->Load(GFileName(request.file), picture, GcEditorPicture::Kind, true, true, nullptr) != 0 ||
        !picture)
    {
        delete picture;
        return;
    }
    OpenPictureWindow(picture);
}

void FileCommands::OpenTemplateEditorPicture(const HandOverRequest& request)
{
    const GFileName file(request.file);
    // A file that is already open is not loaded again. Its window is reused if it holds a template
    // editor's picture; otherwise the user gets an error and the open picture stays as it is.
    if (TPicFrame* frame = FindFrameByFileNameNoCase(file))
    {
        if (auto* edited = dynamic_cast<TemplateEditorPicture*>(frame->GetPicture()))
        {
            SelectRequestRect(*edited, request);
            m_form.FramePanel->SetActiveFrame(frame);
        }
        else
            // The same words in every language build.
            ShowErrorBox("Die Datei " + file + " ist bereits " +
                         "außerhalb des TemplateEditor-Kontext geöffnet!");
        return;
    }
    LoaderService* loader = Core::GetLoaderSrv();
    BV::Picture* picture = nullptr;
    if (!loader || loader->Load(file, picture, TemplateEditorPicture::Kind, true, true, nullptr) != 0 ||
        !picture)
    {
        // After a failed load the editor window named in the request gets an answer with the file
        // it concerns.
        delete picture;
        HandOverReceiver::SendTemplateEditorAnswer(m_form.GetHandle(), request.editorWindow, file);
        return;
    }
    // Points to the same object as picture. Once OpenPictureWindow has run, the object belongs to
    // the window or, when refused, is already deleted, so it may be used again only if a window
    // came back.
    auto* edited = dynamic_cast<TemplateEditorPicture*>(picture);
    if (!edited)
    {
        delete picture;
        return;
    }
    edited->SetOwnerWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(request.editorWindow)));
    // The selection is an undoable step of the picture's window: made once the window exists.
    if (OpenPictureWindow(edited))
        SelectRequestRect(*edited, request);
}
