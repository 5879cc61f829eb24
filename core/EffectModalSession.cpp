#include "EffectModalSession.h"

#include "ActnEffectModalSessionResult.h"
#include "Core.h"
#include "EffectFactory.h"
#include "GTmpFileStream.h"
#include "Layer.h"
#include "Picture.h"
#include "RStr.h"
#include "Selection.h"
#include "SessionIdSet.h"

#include <new>

EffectModalSession::EffectModalSession(BV::Picture* picture, BV::Layer* layer, bool paint, EffectId effect,
                                       int preset)
    : ModalSession(picture), m_layer(layer), m_paint(paint), m_effect(effect), m_preset(preset)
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

void EffectModalSession::RestoreSelection()
{
    Selection* selection = m_picture->GetSelection(false);
    if (m_selectionBackup && selection && m_selectionBackup->Seek(0, GStream::SeekStart))
        selection->Read(*m_selectionBackup);
}

PictureAction* EffectModalSession::Finish(bool commit, bool undoable)
{
    PictureAction* action = nullptr;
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
