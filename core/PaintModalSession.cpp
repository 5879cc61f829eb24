/*
 * Runs one brush stroke on a layer from Start to Finish. Start either joins the effect session on
 * the same layer, painting into its mask under a paint snapshot, or attaches an effect of its own.
 * m_ownEffect records that choice, and Finish undoes the matching half: it detaches the effect or
 * ends the snapshot. Before that, Finish measures the stroke and makes the result action for its
 * area.
 */
#include "PaintModalSession.h"

#include "ActnPaintModalSessionResult.h"
#include "Core.h"
#include "EffectFactory.h"
#include "EffectModalSession.h"
#include "Layer.h"
#include "Picture.h"
#include "SessionSrv.h"

#include <new>

PaintModalSession::PaintModalSession(BV::Picture* picture, BV::Layer* layer, EffectId effect,
                                     const GParamSet& effectParams, LayerBrush* brush,
                                     const GString& actionName, signed char mixOp, int transparency)
    : ModalSession(picture), m_layer(layer), m_effect(effect), m_effectParams(effectParams), m_brush(brush),
      m_actionName(actionName), m_mixOp(mixOp), m_transparency(transparency)
{
}

EffectModalSession* PaintModalSession::FindEffectSession() const
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (!sessions)
        return nullptr;
    for (BV::Session* session : sessions->GetSessions())
    {
        EffectModalSession* effectSession = dynamic_cast<EffectModalSession*>(session);
        // Both must match, as effect sessions of other pictures or layers can be in the same list.
        if (effectSession && effectSession->GetPicture() == m_picture && effectSession->GetLayer() == m_layer)
            return effectSession;
    }
    return nullptr;
}

bool PaintModalSession::Start()
{
    if (!m_picture || !m_layer)
        return false;
    // An effect session elsewhere (another picture or layer) has no mask for this stroke.
    if (Core::IsEffectSessionActive() && m_layer->GetEffect() && FindEffectSession())
    {
        m_ownEffect = false;
        m_layer->BeginPaintSnapshot();
        return true;
    }
    m_ownEffect = true;
    EffectFactory* effects = Core::GetEffectSrv();
    Effect* effect = effects ? effects->CreateEffect(m_effect, true, -1) : nullptr;
    if (!effect)
        return false;
    GParamSet params;
    effect->SaveParamsToSet(params);
    // The effect's own parameters form the base set, into which those given to the session are
    // merged before the effect loads them.
    params.Merge(&m_effectParams);
    effect->LoadParamsFromSet(params);
    // The layer owns the effect from here on, also when it refuses it.
    if (!m_layer->AttachEffect(effect, 1))
        return false;
    m_layer->SetFxMixOp(m_mixOp);
    m_layer->SetFxMixTransparency(m_transparency);
    return true;
}

PictureAction* PaintModalSession::Finish(bool commit, bool undoable)
{
    BrushStroke& stroke = m_picture->GetBrushStroke();
    // A stroke of the session's own effect that is cancelled goes with the effect's pixels: no
    // step is left for it.
    const bool strokeStays = commit || !m_ownEffect;
    PictureAction* action = nullptr;
    ClipRect area;
    // The bounds need both the stroke's points and the attached effect, so they are taken before
    // the stroke is cleared and the effect detached. Without undo or a brush the area stays empty
    // and no action is made.
    if (undoable && m_brush)
        area = ClipRect(stroke.GetBounds(*m_brush, m_layer->GetEffect()).Intersect(m_layer->GetRect()));
    stroke.clear();
    if (undoable && strokeStays && !area.IsEmpty())
    {
        ActnPaintModalSessionResult* result = new (std::nothrow)
            ActnPaintModalSessionResult(m_picture, m_layer->GetIndex(), area, m_actionName);
        // Prepared while the effect or the snapshot is still in place, as both go only at the end.
        if (result && result->Prepare())
        {
            action = result;
        }
        else
        {
            delete result;
            ReportResultNotKept();
            // Clearing commit makes DetachEffect below drop the stroke, so no change stays that
            // undo could not take back. A stroke in a session's mask stays, and its area is handed
            // to that session.
            if (m_ownEffect)
                commit = false;
            else if (EffectModalSession* effectSession = FindEffectSession())
                effectSession->AddUnrecordedArea(area);
        }
    }
    // This commit may differ from the caller's: it is false when the result could not be kept.
    if (m_ownEffect)
        m_layer->DetachEffect(commit, false, true);
    else
        m_layer->EndPaintSnapshot();
    return action;
}
