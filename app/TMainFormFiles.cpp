// Opening files and pictures into picture windows.
#include "TMainForm.h"

#include "Config.h"
#include "Core.h"
#include "DefaultSession.h"
#include "GFileName.h"
#include "GFunctor.h"
#include "GcForm.h"
#include "GcPictureFramePanel.h"
#include "LoaderService.h"
#include "ModalSession.h"
#include "Picture.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "ShowMessageBox.h"
#include "TPicFrame.h"

#include <algorithm>

namespace
{

constexpr int kFileNotFound = 49357;
constexpr int kFormatNotSupported = 50342;
constexpr int kOutOfMemory = 50477;
constexpr int kNoLoader = 49630;
constexpr int kUntitledPrefix = 50000;
// The object manager's control.
constexpr BV::ControlID kObjectManagerControl = 38;

// The text with its first "%s" replaced; the table's text is not trusted as a format.
GString FillIn(const GString& text, const GString& value)
{
    const int at = text.Find("%s");
    return at < 0 ? text : text.Left(at) + value + text.Mid(at + 2);
}

// The window's outer size for its zoomed picture, kept inside the picture area from its place.
void FitWindowToPicture(TPicFrame* frame, const GPoint& area)
{
    if (frame->IsMaximized())
        return;
    const GPoint zoomed = frame->GetZoomedSize();
    const int width = std::min(zoomed.x + frame->GetFrameWidth(false), area.x - frame->GetLeft());
    const int height = std::min(zoomed.y + frame->GetFrameHeight(false), area.y - frame->GetTop());
    frame->SetSizeAndScrollState(GPoint(width, height), zoomed, frame->GetScrollPositions());
}

// At the area's top-left corner; a picture that does not fit at 100 % is zoomed to fit.
void FitPictureToWindow(TPicFrame* frame, const GPoint& area)
{
    if (frame->IsRestored())
        frame->SetPosition(GPoint(0, 0));
    const GPoint size = frame->GetPicture()->GetSize();
    const int frameWidth = frame->GetFrameWidth(false);
    const int frameHeight = frame->GetFrameHeight(false);
    if (size.x + frameWidth < area.x && size.y + frameHeight < area.y)
        frame->SetZoom(1.0, false);
    else
        frame->SetZoom(std::min(double(area.x - frameWidth) / size.x, double(area.y - frameHeight) / size.y),
                       false);
    FitWindowToPicture(frame, area);
}

} // namespace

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
        return nullptr;
    }
    BV::Picture* picture = nullptr;
    LoaderService* loader = Core::GetLoaderSrv();
    const unsigned char result = loader ? loader->Load(fileName, picture, 0, true, true, nullptr) : 0xFF;
    if (result == 0 && picture)
        return OpenPictureWindow(picture);
    delete picture;
    ShowErrorBox(LoadRStrGString(result == 1 ? kFormatNotSupported : result == 2 ? kOutOfMemory : kNoLoader));
    return nullptr;
}

TPicFrame* TMainForm::OpenPictureWindow(BV::Picture* picture)
{
    if (!picture)
        return nullptr;
    if (!FramePanel || !picture->PushDefaultModalSession())
    {
        delete picture;
        return nullptr;
    }
    picture->SetUndoSettings(g_config.undoSettings);
    const BV::Picture* current = GetActivePicture();
    const ModalSession* currentTop = current ? current->GetTopModalSession() : nullptr;

    auto* frame = new TPicFrame(picture, FramePanel);
    FramePanel->AddFrame(frame);
    picture->SetPictureChangedCallback(
        new GFunctor2_void<TPicFrame, BV::Picture*, PictureAction*>(frame, &TPicFrame::OnPictureChanged));
    frame->RegisterDropTargets();

    if (picture->GetLayerCount() > 1)
    {
        if (ObjectManagerPanel)
            ObjectManagerPanel->Show();
        if (const BV::SessionSrv* sessions = Core::GetSessionSrv())
            if (auto* session = dynamic_cast<BV::DefaultSession*>(sessions->GetDefaultSession()))
                session->SetControlVisible(kObjectManagerControl, true);
    }

    const unsigned char topType = currentTop ? currentTop->GetType() : 0xFF;
    if (FramePanel->IsMaximizedMode() || topType == BV::Session::TypeTutorMenu ||
        topType == BV::Session::TypeTutorPageModal)
        frame->Maximize();
    const GPoint area = FramePanel->GetSize();
    if (g_config.autoSize)
        FitPictureToWindow(frame, area);
    else
        FitWindowToPicture(frame, area);
    frame->Show();
    // Already active since it joined the area, but only now can it come to the front and take the focus.
    FramePanel->SetActiveFrame(frame);
    frame->BringToFront();
    frame->FocusWindow();
    return frame;
}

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
