/*
 * Makes one assistant page a single undoable unit. Start writes the whole picture to a temporary
 * stream before it starts the tool or effect chosen by the step number. Finish does the step's
 * closing work, then either hands that stream to a result action or reads the picture back from
 * it. The two share m_snapshot, which is filled only after a successful Start and emptied again
 * when a page is confirmed or cancelled. Finish uses m_picture unchecked, so Start must have
 * succeeded first.
 */
#include "TutorPageModalSession.h"

#include "ActnModalSessionResult.h"
#include "Core.h"
#include "CoreHost.h"
#include "GTmpFileStream.h"
#include "Layer.h"
#include "Object.h"
#include "Picture.h"
#include "PictureHost.h"
#include "RStr.h"
#include "Selection.h"
#include "SessionIdSet.h"
#include "ToolService.h"
#include "TutorPages.h"

#include <new>

TutorPageModalSession::TutorPageModalSession(BV::Picture* picture, unsigned char step, TutorPages* tutor)
    : ModalSession(picture), m_step(step), m_tutor(tutor)
{
}

TutorPageModalSession::~TutorPageModalSession() = default;

bool TutorPageModalSession::Start()
{
    if (!m_picture || !g_coreHost.GetActivePicture())
        return false;
    try
    {
        m_snapshot = std::make_unique<GTmpFileStream>();
    }
    catch (...)
    {
        m_snapshot.reset();
    }
    // The order matters: the picture is written before StartStep can change it, and the
    // short-circuit keeps the step from starting unless the snapshot is complete. The seek leaves
    // the stream at its beginning for whoever reads it.
    if (!m_snapshot || !m_snapshot->IsOk() || !m_picture->Write(*m_snapshot) ||
        !m_snapshot->Seek(0, GStream::SeekStart) || !StartStep())
    {
        m_snapshot.reset();
        return false;
    }
    if (m_tutor)
    {
        // The page is built first, because the size and the effect passed below are meant for the
        // page that shows.
        m_tutor->ShowPage(m_step);
        if (m_step == 18 || m_step == 19)
            m_tutor->SetPictureSize(m_picture->GetSize());
        // StartStep has already run, so the layer's effect is the one that step 12 started.
        if (m_step == 12)
            if (BV::Layer* layer = m_picture->GetCurrentLayer())
                m_tutor->SetPageEffect(layer->GetEffect());
    }
    return true;
}

bool TutorPageModalSession::StartStep()
{
    const auto tool = [](ToolModeId id) { return Core::SetToolMode(id, false); };
    switch (m_step)
    {
    case 1:
        return tool(101);
    case 2:
        return Core::StartEffectSession(4, 41, -1);
    case 3:
        return Core::StartEffectSession(4, 9, -1);
    case 4:
        return Core::StartEffectSession(4, 13, -1);
    case 6:
        return tool(6);
    case 7:
        return Core::StartEffectSession(13, 6, 1);
    case 8:
        return Core::StartEffectSession(13, 22, -1);
    case 9:
        return tool(11);
    case 10:
        return tool(104);
    case 12:
        return Core::StartEffectSession(4, 47, -1);
    case 13:
        return Core::StartEffectSession(4, 18, -1);
    case 14:
        return Core::StartEffectSession(4, 46, -1);
    case 15:
    case 16:
        return tool(3);
    case 17:
        return tool(10);
    // These two pages need no tool: their change to the picture is made in EndStep.
    case 18:
    case 19:
        return true;
    default:
        // 5 and 11 open the picture-merge dialog and the warp form, which this program does not
        // have yet; any other step is no page.
        return false;
    }
}

void TutorPageModalSession::EndStep(bool commit)
{
    // A cancelled page needs no closing work, since Finish replaces the whole picture from the
    // snapshot.
    if (!commit)
        return;
    switch (m_step)
    {
    case 6:
    {
        const Selection* selection = m_picture->GetSelection(false);
        if (!selection || selection->IsEmpty())
            break;
        // The unique_ptr deletes the object if InsertLayer refuses it; ownership passes to the
        // picture only after success.
        std::unique_ptr<BV::Object> object(m_picture->MakeObjectFromSelection());
        if (!object || !m_picture->InsertLayer(object.get(), 1))
            break;
        // The picture owns it now.
        object.release();
        m_picture->SetCurrentLayer(1);
        Core::SetToolMode(1, false);
        break;
    }
    case 18:
        // An unchanged size skips the scaling, but the view is fitted either way.
        if (m_tutor && m_picture->GetSize() != m_tutor->GetChosenSize())
            m_picture->Scale(m_tutor->GetChosenSize(), 2);
        g_coreHost.ShowWholePicture();
        break;
    case 19:
        if (m_tutor && m_picture->GetSize() != m_tutor->GetChosenSize())
            m_picture->ResizeCanvas(m_tutor->GetChosenSize(), m_tutor->GetChosenAnchor(),
                                    g_pictureHost.GetPaintColor());
        g_coreHost.ShowWholePicture();
        break;
    default:
        break;
    }
}

PictureAction* TutorPageModalSession::Finish(bool commit, bool)
{
    // StartStep refuses the same numbers, so no step outside 1 to 19 has work to end.
    if (m_step < 1 || m_step > 19)
        return nullptr;
    // Must run before ShowPage(0) below, while the page with the chosen size and anchor still
    // shows.
    EndStep(commit);
    GString caption;
    if (m_tutor)
    {
        // Read before the switch to the category page, after which this page's caption is gone.
        caption = m_tutor->GetPageCaption();
        // A page that could not be built still has its title.
        if (caption.IsEmpty())
            caption = m_tutor->GetPageTitle(m_step);
        m_tutor->ShowPage(0);
    }
    if (!commit)
    {
        if (m_snapshot && m_snapshot->Seek(0, GStream::SeekStart))
            m_picture->Read(*m_snapshot);
        // The picture read back is new to the tool's overlays and state.
        if (ToolService* tools = Core::GetToolModeSrv())
            tools->SetUpActiveView();
        m_snapshot.reset();
        return nullptr;
    }
    // Held locally until the action exists: if the allocation gives null, the stream is still here
    // to restore the picture from.
    std::unique_ptr<GTmpFileStream> snapshot = std::move(m_snapshot);
    // The action owns the snapshot once it is made.
    std::unique_ptr<ActnModalSessionResult> action(new (std::nothrow) ActnModalSessionResult(
        m_picture, snapshot.get(), caption + " (" + LoadRStrGString(49241) + ")"));
    if (!action)
    {
        // Without its undo step the page's work would stand outside the history: take it back.
        if (snapshot && snapshot->Seek(0, GStream::SeekStart))
            m_picture->Read(*snapshot);
        ReportResultNotKept();
        return nullptr;
    }
    snapshot.release();
    if (!action->Prepare())
    {
        ReportResultNotKept();
        return nullptr;
    }
    return action.release();
}

GString TutorPageModalSession::GetTitle() const
{
    return LoadRStrGString(49241);
}

bool TutorPageModalSession::DisablesCommand(BV::CommandID command) const
{
    static const BV::SessionIdSet kPage{0, 1, 3, 4, 8, 9, {44, 47}, {49, 51}, {63, 65}, 110, 121, 125};
    // The page's own ids add to the shared ones, and either set is enough: command 7 is missing
    // from kPage but is still disabled by TutorSession.
    return kPage.Contains(command) || TutorSession::DisablesCommand(command);
}

bool TutorPageModalSession::HidesControl(BV::ControlID control) const
{
    static const BV::SessionIdSet kPage{36, 40, 43, 128};
    return kPage.Contains(control) || TutorSession::HidesControl(control);
}
