#include "EffectModalSession.h"

#include "ActnChangeFxParams.h"
#include "ActnEffectModalSessionResult.h"
#include "Core.h"
#include "EffectFactory.h"
#include "GParamSet.h"
#include "GTmpFileStream.h"
#include "Layer.h"
#include "OperationTarget.h"
#include "Picture.h"
#include "PictureAction.h"
#include "RStr.h"
#include "Selection.h"
#include "SessionIdSet.h"

#include <new>

EffectModalSession::EffectModalSession(BV::Picture* picture, BV::Layer* layer, bool paint, EffectId effect,
                                       int preset)
    : ModalSession(picture), m_layer(layer), m_paint(paint), m_effect(effect), m_preset(preset),
      m_paramsTimer(new GFunctor1_void<EffectModalSession, GTimer*>(this, &EffectModalSession::OnParamsTimer),
                    kParamsStepDelay)
{
}

EffectModalSession::~EffectModalSession() = default;

bool EffectModalSession::Start()
{
    if (!m_picture || !m_layer)
        return false;
    EffectFactory* effects = Core::GetEffectSrv();
    std::unique_ptr<Effect> effect(effects ? effects->CreateEffect(m_effect, true, m_preset) : nullptr);
    if (!effect)
        return false;

    std::unique_ptr<GTmpFileStream> backup = NewTmpFileStream();
    const Selection* selection = m_picture->GetSelection(false);
    if (!backup || !selection || !selection->Write(*backup) || !backup->Seek(0, GStream::SeekStart))
        return false;

    // The layer owns the effect from here on, also when it refuses it.
    if (!m_layer->AttachEffect(effect.release(), m_paint ? 1 : 0))
        return false;
    m_selectionBackup = std::move(backup);
    Effect* attached = m_layer->GetEffect();
    if (attached && !attached->IsNeutral())
        m_layer->ApplyEffectToRect(GRect::FromSize(m_layer->GetSize()));
    return true;
}

void EffectModalSession::RenderStoredParams()
{
    Effect* effect = m_layer->GetEffect();
    if (!effect)
        return;
    // The parameters changed since are dropped with the session, as they would be without a preview.
    effect->LoadParamsFromSet(m_layer->GetStoredEffectParams());
    m_layer->ApplyEffectToRect(m_layer->GetEffectRect());
    m_picture->AddChangedRect(m_picture->GetRect());
}

// ---- Parameter changes

void EffectModalSession::ParamsChanged()
{
    // From now: a burst of changes makes one step, with the parameters of the last.
    m_paramsTimer.Stop();
    m_paramsTimer.Start();
}

void EffectModalSession::FlushParamsStep()
{
    if (!m_paramsTimer.IsRunning() || !m_picture || m_picture->GetTopModalSession() != this)
        return;
    m_paramsTimer.Stop();
    MakeParamsStep();
}

void EffectModalSession::OnParamsTimer(GTimer* timer)
{
    timer->Stop();
    // The step goes to the undo list of the session on top: while a stroke is painted on top of
    // this session it waits for the stroke to end.
    if (!m_picture || m_picture->GetTopModalSession() != this)
    {
        timer->Start();
        return;
    }
    MakeParamsStep();
}

void EffectModalSession::MakeParamsStep()
{
    Effect* effect = m_layer ? m_layer->GetEffect() : nullptr;
    if (!effect)
        return;
    // The step renders the whole effect rectangle: a quick preview's pixels are replaced.
    const bool previewed = m_quickPreview;
    m_quickPreview = false;
    GParamSet current;
    effect->SaveParamsToSet(current);
    const GParamSet& stored = m_layer->GetStoredEffectParams();
    if (current == stored)
    {
        // Changed and changed back: no undo step, but the quick preview's pixels must go.
        if (previewed)
        {
            m_layer->ApplyEffectToRect(m_layer->GetEffectRect());
            m_picture->NotifyPictureChanged(false);
        }
        return;
    }
    const bool done = m_picture->Execute(
        new (std::nothrow) ActnChangeFxParams(m_picture, m_layer->GetIndex(), stored, current));
    // Without the step the layer still shows the preview: finishing renders it exactly.
    if (!done && previewed)
        m_quickPreview = true;
}

void EffectModalSession::OnPictureChange(const PictureAction& action)
{
    if (!m_picture || !m_layer)
        return;
    const OperationTargetRects targets = action.GetTargetRects();
    for (const auto& [target, rect] : targets)
    {
        m_picture->AddChangedRect(rect);
        if (!m_layer->GetEffect())
            continue;
        // Outside paint mode the selection limits the effect, in paint mode the paint mask.
        const bool paintMode = m_layer->GetFxPaintMode() != 0;
        const bool renderAgain = target == otSelection ? !paintMode : paintMode && action.ChangesPaintMask();
        if (!renderAgain)
            continue;
        // The changed area in the layer's coordinates.
        const GPoint back = GPoint(0, 0) - m_layer->GetPosition();
        m_layer->ApplyEffectToRect(ClipRect::MovedBy(m_picture->GetChangedArea(), back));
    }
}

// ---- The ends of the session

void EffectModalSession::RestoreSelection()
{
    Selection* selection = m_picture->GetSelection(false);
    if (m_selectionBackup && selection && m_selectionBackup->Seek(0, GStream::SeekStart))
        selection->Read(*m_selectionBackup);
}

PictureAction* EffectModalSession::Finish(bool commit, bool undoable)
{
    PictureAction* action = nullptr;
    // A change still waiting here is dropped (the ends that keep it make its step first); the
    // pixels of its quick preview are replaced below.
    m_paramsTimer.Stop();
    if (commit && m_quickPreview)
        RenderStoredParams();
    m_quickPreview = false;
    if (commit && undoable)
    {
        std::unique_ptr<ActnEffectModalSessionResult> result(new (std::nothrow) ActnEffectModalSessionResult(
            m_picture, m_layer->GetIndex(), this, m_selectionBackup.get()));
        if (result && result->Prepare())
        {
            action = result.release();
        }
        else
        {
            // Applied without a way back, the effect would leave the undo history describing
            // a picture that no longer exists: drop it and say so.
            commit = false;
            ReportResultNotKept();
        }
    }
    if (!commit)
        RestoreSelection();
    m_selectionBackup.reset();

    m_layer->DetachEffect(commit, m_keepPaintLayer, true);
    Core::PopToolMode();
    return action;
}

GString EffectModalSession::GetTitle() const
{
    return LoadRStrGString(49421);
}

bool EffectModalSession::DisablesCommand(BV::CommandID command) const
{
    static const BV::SessionIdSet kAlways{0,        1,  3,  4,          {7, 12}, {16, 23},
                                          28,       29, 33, 38,         40,      {44, 58},
                                          {63, 87}, 91, 99, {108, 110}, 121,     {124, 127}};
    // Selection tools and commands on an object would change a selection the effect does not
    // follow.
    static const BV::SessionIdSet kOnObject{14, 15, {88, 90}, {92, 96}};
    if (kAlways.Contains(command))
        return true;
    return m_layer && m_layer->GetIndex() != 0 && kOnObject.Contains(command);
}
