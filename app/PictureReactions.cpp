// How the main window answers its pictures and picture windows: actions done, undone and redone,
// a new current layer, a window activated, deactivated or closing, and layers dropped onto a
// picture.
#include "PictureReactions.h"

#include "CommandStates.h"
#include "EditCommands.h"
#include "PanelCommands.h"
#include "SavePicture.h"
#include "TMainForm.h"
#include "TutorCommands.h"
#include "ViewCommands.h"
#include "WindowsMenu.h"

#include "Clipboard.h"
#include "Core.h"
#include "DVDLayoutAlphaPicture.h"
#include "DVDLayoutBackgroundPicture.h"
#include "GcForm.h"
#include "GcMessageDlg.h"
#include "GcPictureFramePanel.h"
#include "Layer.h"
#include "ModalSession.h"
#include "Object.h"
#include "PicBrowser.h"
#include "Picture.h"
#include "PictureAction.h"
#include "PictureCommands.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "ShowMessageBox.h"
#include "TApplication.h"
#include "TObjectManager.h"
#include "TPicFrame.h"
#include "TemplateEditorPicture.h"
#include "ToolMode.h"
#include "ToolModeSrv.h"
#include "Tutor.h"
#include "VantorPicture.h"

#include <vector>

namespace
{

constexpr int kSaveChangesText = 49225;
constexpr int kSaveButton = 50032;
constexpr int kDoNotSaveButton = 50435;
constexpr int kCancelButton = 49185;
constexpr int kModeMustEndText = 50337;
constexpr int kQuestionMinWidth = 350;
// The question's warning icon.
constexpr int kExclamationIcon = 1;

// The current tool mode, without a temporary override; none without the tool service.
ToolMode* CurrentToolMode(const ToolModeSrv* tools)
{
    return tools ? tools->GetCurrentMode(false) : nullptr;
}

// The picture's windows in the order they were added.
std::vector<TPicFrame*> FramesOf(const GcPictureFramePanel* panel, const BV::Picture* picture)
{
    std::vector<TPicFrame*> frames;
    if (!panel || !picture)
        return frames;
    for (SkinForm* form : panel->GetFrames())
        if (auto* frame = dynamic_cast<TPicFrame*>(form); frame && frame->GetPicture() == picture)
            frames.push_back(frame);
    return frames;
}

// The top-left corner that centres a w x h object on the point, halves cut toward zero.
GPoint CentredOn(const GPoint& point, const GPoint& size)
{
    return GPoint(point.x - size.x / 2, point.y - size.y / 2);
}

} // namespace

PictureReactions::PictureReactions(TMainForm& form) : m_form(form) {}

// ---- Picture changes

void PictureReactions::OnPictureAction(BV::Picture* picture, PictureAction* action)
{
    if (!picture || !action)
        return;
    // Every window of the picture, not only the active one: a picture changes also while another
    // window is active (its sessions ending when it was left, a drop onto it).
    const std::vector<TPicFrame*> frames = FramesOf(m_form.FramePanel, picture);
    if (frames.empty())
        return;

    const OperationTargetRects targets = action->GetTargetRects();
    const LayersChanges layers = action->GetLayersChanges();
    const bool whole = targets.count(otPicture) != 0;
    const int n = layers.size() == 1 ? layers.begin()->first : -1;
    // Undoing the creation of an object reports the object's index after it has gone.
    const BV::Layer* layerN = n >= 0 ? picture->GetLayer(n) : nullptr;
    bool resized = false;

    for (const auto& [target, rect] : targets)
    {
        if (target == otLayer && !whole && layerN && n != picture->GetCurrentLayerIndex())
        {
            if (picture->GetCurrentLayerIndex() == 0)
                for (TPicFrame* frame : frames)
                    frame->InvalidateAll();
            picture->SetCurrentLayer(n);
        }
        if (target == otPicture || target == otLayer)
        {
            if (action->ChangesPictureSize())
            {
                for (TPicFrame* frame : frames)
                    m_form.View().FitPictureToWindow(frame, false);
                resized = true;
            }
            else
                picture->AddChangedRect(rect);
        }
        else
            for (TPicFrame* frame : frames)
                frame->InvalidateRect(frame->PictureRectToWindow(rect, true));
        if (m_form.ObjectManager && picture == m_form.GetActivePicture())
        {
            if (target == otLayer && layerN)
                m_form.ObjectManager->LayerChanged(n, false);
            else if (target == otPicture || target == otLayer)
                m_form.ObjectManager->Refresh();
        }
        if (m_form.PicBrowserForm && (target == otPicture || target == otLayer || target == otSelection))
            m_form.PicBrowserForm->UpdatePictureName(picture);
    }

    if (resized)
    {
        // The fitting has drawn the windows anew.
        picture->ClearChangedArea();
        for (TPicFrame* frame : frames)
            frame->ResetDamagedRect();
    }
    else
    {
        // Each window recomposes the changed area into its back buffer; the last one empties it.
        const ClipRect changed = picture->GetChangedArea();
        for (TPicFrame* frame : frames)
        {
            if (!changed.IsEmpty())
            {
                const GRect window = frame->PictureRectToWindow(changed, true);
                frame->RenderToBackBuffer(window);
                frame->InvalidateRect(window);
            }
            frame->DrawOverlays();
        }
        picture->ClearChangedArea();
    }

    m_form.Edit().UpdateUndoRedoButtons();
    m_form.States().UpdateMenuStates();
    for (TPicFrame* frame : frames)
        frame->UpdateCaption();

    const bool tutorShown = m_form.TutorPanel && m_form.TutorPanel->IsVisible();
    if (m_form.Panels().AutoShowObjectManager && picture->GetLayerCount() > 1 && m_form.ObjectManagerPanel &&
        !m_form.ObjectManagerPanel->IsVisible() && !tutorShown)
        m_form.Windows().ObjectManagerTwMIClick(nullptr);
}

void PictureReactions::OnCurrentLayerChanged(BV::Picture*)
{
    TPicFrame* frame = m_form.GetActiveFrame();
    if (!frame)
        return;
    if (ToolMode* tool = CurrentToolMode(m_form.GetServices().tools))
        tool->OnCurrentLayerChanged(frame);
    frame->DrawOverlays();
    if (m_form.ObjectManager && frame->GetPicture())
        m_form.ObjectManager->SetCurrentLayer(frame->GetPicture()->GetCurrentLayerIndex());
}

// ---- Activation

void PictureReactions::OnFrameActivated(TPicFrame* frame)
{
    if (!frame || !frame->GetPicture())
        return;
    // The picture area's listener follows the window's own hook for the same activation.
    if (frame == m_form.GetActiveFrame() && frame->GetPicture() == m_form.GetActivePicture())
        return;
    if (m_form.FramePanel)
        m_form.FramePanel->SetActiveFrame(frame);
    m_form.SetActivePicture(frame->GetPicture(), frame);
    UpdateTitle();
    m_form.States().UpdateCommandStates(frame, false);
    // Also the tool made current while no window was active; the window left gets no deactivate.
    if (ToolMode* tool = CurrentToolMode(m_form.GetServices().tools))
        tool->Activate(frame);
    if (m_form.PicBrowserForm)
        m_form.PicBrowserForm->SelectPicture(frame->GetPicture());
    if (m_form.ObjectManager)
        m_form.ObjectManager->SetPicture(frame->GetPicture());
}

void PictureReactions::UpdateTitle()
{
    GString title = Application ? GString(Application->GetTitle().c_str()) : GString();
    if (m_form.GetActiveFrame())
        title +=
            (title.IsEmpty() ? GString("[") : GString(" - [")) + m_form.GetActiveFrame()->GetCaption() + "]";
    if (title == m_form.GetCaption())
        return;
    // The skinned frame keeps the text it draws to itself; the system's text of the window (the
    // task bar's) is set past it, and the skinned frame is drawn again over the system's.
    if (m_form.HandleAllocated())
        DefWindowProcA(m_form.GetHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.GetData()));
    m_form.SetCaption(title);
    if (m_form.HandleAllocated())
        RedrawWindow(m_form.GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

void PictureReactions::EndPictureSessions(TPicFrame* frame)
{
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    const ModalSession* top = picture->GetTopModalSession();
    if (top && top->GetType() == BV::Session::TypeTutorPageModal)
        return;
    while ((top = picture->GetTopModalSession()) && top->GetType() != BV::Session::TypeDefaultModal)
        if (!picture->PopModalSession(top->GetAutoCloseMode()))
            break;
}

void PictureReactions::ShowPictureWindow(BV::Picture* picture)
{
    if (!m_form.FramePanel)
        return;
    for (TPicFrame* frame : FramesOf(m_form.FramePanel, picture))
        m_form.FramePanel->SetActiveFrame(frame);
}

// ---- Closing

bool PictureReactions::QueryCloseEveryWindow()
{
    if (m_form.FramePanel)
    {
        // The most recently used window is asked first, as when the picture area closes them all;
        // closing a window changes the panel's lists.
        const std::vector<SkinForm*> frames = m_form.FramePanel->GetActivationOrder();
        // Every window's questions before any window closes: a Cancel at any of them leaves all
        // pictures open.
        struct Step
        {
            CloseStep& step;
            ~Step() { step = CloseStep::None; }
        } step{m_closeStep};
        m_closeStep = CloseStep::Asking;
        for (SkinForm* frame : frames)
            if (!frame->QueryClose())
                return false;
        m_closeStep = CloseStep::Answered;
        if (!m_form.FramePanel->CloseAllFrames())
            return false;
    }
    return true;
}

bool PictureReactions::QueryClosePictureWindow(TPicFrame* frame)
{
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return true;
    // The main window's close has asked already.
    const bool ask = m_closeStep != CloseStep::Answered;
    if (ask && Core::IsEffectSessionActive() && m_form.GetActivePicture() == picture &&
        !Core::EndEffectSession(Core::EndAsk, false))
        return false;
    if (ask && picture->IsModified())
    {
        const GcMessageDlg::ButtonVector buttons = {{GcMessageDlg::Yes, LoadRStrGString(kSaveButton)},
                                                    {GcMessageDlg::No, LoadRStrGString(kDoNotSaveButton)},
                                                    {GcMessageDlg::Cancel, LoadRStrGString(kCancelButton)}};
        const GString text = LoadRStrGString(kSaveChangesText).Replace("%s", picture->GetName());
        GcMessageDlg question(&m_form, kQuestionMinWidth, buttons, kExclamationIcon, 0, text);
        switch (question.Execute())
        {
        case GcMessageDlg::Yes:
            if (SavePictureInPlace(m_form, picture, kSaveAsk) != kSaveDone)
                return false;
            break;
        case GcMessageDlg::No:
            break;
        default:
            // Cancel, and a question closed without an answer.
            return false;
        }
    }
    if (m_closeStep == CloseStep::Asking)
        return true;
    // A task page on the picture goes with it, taken back, and the assistant shows its menu again.
    m_form.TaskAssistant().CancelPageOf(*picture);
    if (m_form.ObjectManager)
        m_form.ObjectManager->SetPicture(nullptr);
    m_form.States().UpdateCommandStates(frame, true);
    if (m_form.PicBrowserForm)
        m_form.PicBrowserForm->RemovePicture(picture);
    if (m_form.FramePanel && m_form.FramePanel->GetFrameCount() <= 1)
        if (BV::SessionSrv* sessions = Core::GetSessionSrv())
            if (BV::Session* menu = sessions->FindSession(BV::Session::TypeTutorMenu))
                sessions->EndSession(menu);
    return true;
}

// ---- Queries

bool PictureReactions::IsPictureInMode()
{
    const BV::Picture* picture = m_form.GetActivePicture();
    const ModalSession* top = picture ? picture->GetTopModalSession() : nullptr;
    if (!top || top->GetType() == BV::Session::TypeDefaultModal)
        return false;
    if (Application)
        Application->BringToFront();
    ShowErrorBox(LoadRStrGString(kModeMustEndText).Replace("%s", top->GetTitle()));
    return true;
}

bool PictureReactions::IsTaskPageActive() const
{
    const BV::Picture* picture = m_form.GetActivePicture();
    const ModalSession* top = picture ? picture->GetTopModalSession() : nullptr;
    return top && (top->GetType() == BV::Session::TypeTutorMenu ||
                   top->GetType() == BV::Session::TypeTutorPageModal);
}

HWND PictureReactions::FindTemplateEditorCaller() const
{
    if (!m_form.FramePanel)
        return nullptr;
    for (SkinForm* form : m_form.FramePanel->GetFrames())
        if (auto* frame = dynamic_cast<TPicFrame*>(form))
            if (auto* picture = dynamic_cast<const TemplateEditorPicture*>(frame->GetPicture()))
                if (picture->GetOwnerWindow())
                    return picture->GetOwnerWindow();
    return nullptr;
}

bool PictureReactions::IsLayoutPicture(const BV::Picture* picture)
{
    if (!picture)
        return false;
    const unsigned char kind = picture->GetKind();
    return kind == DVDLayoutAlphaPicture::Kind || kind == DVDLayoutBackgroundPicture::Kind;
}

bool PictureReactions::IsLayoutOrSiblingPicture(const BV::Picture* picture) const
{
    const BV::Picture* active = m_form.GetActivePicture();
    return IsLayoutPicture(picture) || (active && active->GetKind() == BV::VantorPicture::Kind);
}

// ---- Layers

void PictureReactions::SetLayerVisible(BV::Layer* layer, bool visible)
{
    if (!layer)
        return;
    layer->SetVisible(visible);
    TPicFrame* frame = m_form.GetActiveFrame();
    if (!frame || !frame->GetPicture())
        return;
    frame->GetPicture()->AddChangedRect(ClipRect(frame->GetPicture()->GetRect()));
    frame->FlushDamagedRect();
    frame->UpdateCaption();
}

namespace
{

// The object a drop makes for the picture; none for a kind that is not taken or data that does not
// hold together.
BV::Object* ObjectOfDrop(BV::Picture* picture, int kind, const void* data, size_t length)
{
    if (kind == PictureReactions::kDropDib)
        return Clipboard::ObjectFromDib(picture, data, length);
    if (kind == PictureReactions::kDropLayerBlock)
        return Clipboard::ObjectFromPrivateBlock(picture, data, length);
    return nullptr;
}

} // namespace

bool PictureReactions::DropLayerOnWindow(TPicFrame* frame, int kind, const void* data, size_t length,
                                         const GPoint& point)
{
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture || (kind == kDropLayerBlock && frame == m_form.GetActiveFrame()))
        return false;
    BV::Object* object = ObjectOfDrop(picture, kind, data, length);
    if (!object)
        return false;
    if (m_form.FramePanel)
        m_form.FramePanel->SetActiveFrame(frame);
    const GPoint at = CentredOn(point, object->GetSize());
    // Takes the object over, deleting it when it cannot be added.
    return PictureCommands::AddLayer(*picture, object, true, at.x, at.y, -1);
}

bool PictureReactions::DropLayerOnPicture(BV::Picture* picture, int kind, const void* data, size_t length)
{
    const std::vector<TPicFrame*> frames = FramesOf(m_form.FramePanel, picture);
    if (frames.empty() || (kind == kDropLayerBlock && picture == m_form.GetActivePicture()))
        return false;
    BV::Object* object = ObjectOfDrop(picture, kind, data, length);
    if (!object)
        return false;
    m_form.FramePanel->SetActiveFrame(frames.front());
    const GPoint size = object->GetSize();
    const GPoint picSize = picture->GetSize();
    return PictureCommands::AddLayer(*picture, object, true, (picSize.x - size.x) / 2,
                                     (picSize.y - size.y) / 2, -1);
}
