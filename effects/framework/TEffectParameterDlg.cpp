/*
 * Edits the effect of one bound layer: its mix mode, transparency and paint mode, plus the
 * effect's own panel, which is placed inside this one. SetLayer is the centre: it undoes the
 * previous binding, then installs callbacks on the new layer and takes in its effect's panel.
 * Parameter changes arrive in ParamsChanged, which sends them to the fast preview window while one
 * is open and otherwise to the layer's modal session and the listener. The preview works on a copy
 * of the effect; ClosePreview copies its parameters back if they are taken.
 */
#include "TEffectParameterDlg.h"

#include "ColorVCL.h"
#include "Effect.h"
#include "EffectModalSession.h"
#include "EffectParamsDlgListener.h"
#include "EffectSrv.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcTrackBar.h"
#include "Layer.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "RStr.h"
#include "SkinColors.h"
#include "SkinForm.h"
#include "SkinSrv.h"
#include "TForm.h"
#include "TPreviewBoxDlg.h"
#include "ToolView.h"

namespace
{
constexpr int kMargin = 5;
constexpr int kTextButtonWidth = 89;
constexpr int kTextButtonHeight = 25;

// The form behind the controls, in the skin's dialog background colour.
TForm* MakeBackgroundForm()
{
    auto* form = new TForm(nullptr, 0);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, TEffectParameterDlg::kWidth, 100);
    form->SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    return form;
}

GSkin* ToolsTbSkin()
{
    // There may be no skin service; callers then get null and leave out the images.
    SkinSrv* skins = SkinSrv::GetInstance();
    return skins ? skins->GetToolsTbSkin() : nullptr;
}

GSkin* IconsSkin()
{
    SkinSrv* skins = SkinSrv::GetInstance();
    return skins ? skins->GetIconsSkin() : nullptr;
}

// Docked straight into the form, which the toolkit does not ask for a colour.
template <class C> void Dock(C& control, TForm* form)
{
    control->SetParentColor(false);
    control->SetBackgroundColor(g_skinColors[kDialogBgColor]);
    control->SetParentWindow(form);
    control->Show();
}

std::unique_ptr<GcButton> MakeTextButton(int caption)
{
    auto button = std::make_unique<GcButton>(nullptr);
    button->SetCaption(LoadRStrGString(caption));
    button->SetFixedSize(GPoint(kTextButtonWidth, kTextButtonHeight));
    button->SetSize(kTextButtonWidth, kTextButtonHeight);
    return button;
}

std::unique_ptr<GcButton> MakeImageButton(const char* phases, int hint)
{
    auto button = std::make_unique<GcButton>(nullptr);
    if (GSkin* skin = ToolsTbSkin())
        button->SetPhases(skin->GetButtonPhases(phases));
    // Without the skin's images the button still has a face to click.
    if (button->IsTextMode())
        button->SetSize(kTextButtonHeight, kTextButtonHeight);
    button->SetHint(LoadRStrGString(hint));
    return button;
}

// A layer callback into one of the panel's operations; the layer owns it.
using LayerCallback = GFunctor1_void<TEffectParameterDlg, BV::Layer*>;
} // namespace

TEffectParameterDlg::TEffectParameterDlg(GcComponent* owner, EffectSrv* effectSrv)
    : GcForm(owner, MakeBackgroundForm()), m_effectSrv(effectSrv)
{
    SetCaption(LoadRStrGString(49429));
    SetBackgroundColor(g_skinColors[kDialogBgColor]);
    TForm* form = GetForm();

    m_mixCombo = std::make_unique<GcComboBox>(nullptr);
    Dock(m_mixCombo, form);
    m_mixCombo->SetBounds(5, 5, 110, 21);
    // The resource separates the items with a backslash and the letter n as two characters, which
    // become real line breaks here. The order of the items matters: the index is passed to the
    // layer as the mix mode and read back as the index.
    m_mixCombo->SetItemsText(LoadRStrGString(49810).Replace("\\n", "\r\n") + "\r\n");
    m_mixCombo->SetHint(LoadRStrGString(49719));
    m_mixCombo->SetDropDownCount(19);
    m_mixCombo->SetItemHeight(13);
    m_mixCombo->SetItemIndex(0, false);
    m_mixCombo->SetOnChange(
        new GFunctor1_void<TEffectParameterDlg, GcComboBox*>(this, &TEffectParameterDlg::MixChanged));

    m_transparencyBar = std::make_unique<GcTrackBar>(nullptr);
    Dock(m_transparencyBar, form);
    m_transparencyBar->SetBounds(120, 5, 81, 20);
    m_transparencyBar->SetMin(0);
    m_transparencyBar->SetMax(100);
    m_transparencyBar->SetPos(0, false);
    m_transparencyBar->SetHint(LoadRStrGString(50091));
    m_transparencyBar->SetOnChange(new GFunctor2_void<TEffectParameterDlg, GcTrackBar*, bool>(
        this, &TEffectParameterDlg::TransparencyChanged));

    m_fastPreviewButton = MakeImageButton("FastPreview", 49988);
    Dock(m_fastPreviewButton, form);
    m_fastPreviewButton->SetOnClick(
        new GFunctor1_void<TEffectParameterDlg, GcButton*>(this, &TEffectParameterDlg::FastPreviewClicked));

    m_resetButton = MakeImageButton("ResetParams", 50290);
    Dock(m_resetButton, form);
    m_resetButton->SetOnClick(
        new GFunctor1_void<TEffectParameterDlg, GcButton*>(this, &TEffectParameterDlg::ResetClicked));

    m_paintButton = MakeTextButton(49243);
    m_paintButton->SetToggle(true);
    if (GSkin* icons = IconsSkin())
        m_paintButton->SetGlyph(icons->GetSnippet("PaintBrush"));
    Dock(m_paintButton, form);
    m_paintButton->SetOnClick(
        new GFunctor1_void<TEffectParameterDlg, GcButton*>(this, &TEffectParameterDlg::PaintClicked));

    m_applyButton = MakeTextButton(49232);
    Dock(m_applyButton, form);
    m_applyButton->SetOnClick(
        new GFunctor1_void<TEffectParameterDlg, GcButton*>(this, &TEffectParameterDlg::ApplyClicked));
    m_cancelButton = MakeTextButton(49185);
    Dock(m_cancelButton, form);
    m_cancelButton->SetOnClick(
        new GFunctor1_void<TEffectParameterDlg, GcButton*>(this, &TEffectParameterDlg::CancelClicked));

    LayoutControls();
    RequestSize();

    // Every effect's parameter change reaches this panel through the effect service.
    if (m_effectSrv)
        m_effectSrv->SetParameterPanelRefresh([this] { ParamsChanged(); });
    Hide();
}

TEffectParameterDlg::~TEffectParameterDlg()
{
    // Removed first, because the callback holds this panel and a parameter change during the
    // teardown would still call it.
    if (m_effectSrv)
        m_effectSrv->SetParameterPanelRefresh(nullptr);
    // The preview window refers to this panel and to the layer: it goes first.
    SetLayer(nullptr);
    // Only now, since unbinding above may close the preview, which enables these buttons again.
    // They go before the form they are docked in.
    m_cancelButton.reset();
    m_applyButton.reset();
    m_paintButton.reset();
    m_resetButton.reset();
    m_fastPreviewButton.reset();
    m_transparencyBar.reset();
    m_mixCombo.reset();
}

// ---- Binding

Effect* TEffectParameterDlg::GetEffect() const
{
    return m_layer ? m_layer->GetEffect() : nullptr;
}

TForm* TEffectParameterDlg::GetEmbeddedPanel() const
{
    Effect* effect = GetEffect();
    TForm* panel = effect ? effect->GetPanel() : nullptr;
    // The panel counts as embedded only while it sits in this form. Elsewhere it is ignored, so
    // layout and size do not reckon with it.
    return panel && panel->GetParent() == GetForm() ? panel : nullptr;
}

void TEffectParameterDlg::TakeOutPanel(Effect* effect)
{
    // A panel that has another parent is left where it is.
    TForm* panel = effect ? effect->GetPanel() : nullptr;
    if (!panel || panel->GetParent() != GetForm())
        return;
    panel->Hide();
    // The panel is reached through the effect, not owned here, so it is detached rather than
    // deleted.
    panel->SetParent(nullptr);
}

void TEffectParameterDlg::SetLayer(BV::Layer* layer)
{
    BV::Layer* previous = m_layer;
    // The preview window works on the layer bound so far; it cannot outlive the binding.
    if (m_preview && layer != previous)
        ClosePreview(false);
    // Also done when the same layer is bound again; without it the removal listener would be in
    // the layer's list twice.
    if (previous)
    {
        TakeOutPanel(previous->GetEffect());
        ClearLayerCallbacks();
        RemoveRemovalListener();
    }
    m_layer = layer;
    // An unfinished transparency drag belongs to the old binding and is forgotten.
    m_dragStart = -1;
    if (!layer)
        return;
    // Binding the same layer again keeps the shown mix mode and transparency.
    if (layer != previous)
    {
        m_mixCombo->SetItemIndex(0, false);
        m_transparencyBar->SetPos(0, false);
    }
    // Added before the effect is looked at: a layer without an effect stays bound too, and its
    // destruction must still clear m_layer.
    AddRemovalListener();

    Effect* effect = layer->GetEffect();
    // Without an effect the whole panel is disabled and the four effect callbacks are not
    // installed.
    if (!effect)
    {
        SetEnabled(false);
        LayoutControls();
        return;
    }
    SetEnabled(true);
    layer->SetFxMixOpListener(new LayerCallback(this, &TEffectParameterDlg::LayerMixOpChanged));
    layer->SetFxTransparencyListener(new LayerCallback(this, &TEffectParameterDlg::LayerTransparencyChanged));
    layer->SetFxPaintModeListener(new LayerCallback(this, &TEffectParameterDlg::LayerPaintModeChanged));
    layer->SetFxParamsListener(new LayerCallback(this, &TEffectParameterDlg::LayerParamsChanged));
    m_paintButton->SetDown(layer->GetFxPaintMode() != 0);
    SetCaption(effect->GetDisplayName());
    if (TForm* panel = effect->GetPanel())
    {
        // A panel made after the effect's parameters were set has not shown them yet.
        effect->UpdatePanel();
        panel->SetParent(GetForm());
        panel->SetEnabled(true);
        panel->Show();
    }
    // Comes after SetParent, because GetEmbeddedPanel recognises the effect's panel by its parent.
    // The size request depends on it in the same way.
    LayoutControls();
    RequestSize();
    EnableButtons(true);
    Repaint();
}

void TEffectParameterDlg::ClearLayerCallbacks()
{
    // m_layer must still be the layer being left, so SetLayer calls this before it stores the new
    // one.
    m_layer->SetFxMixOpListener(nullptr);
    m_layer->SetFxTransparencyListener(nullptr);
    m_layer->SetFxPaintModeListener(nullptr);
    m_layer->SetFxParamsListener(nullptr);
}

void TEffectParameterDlg::AddRemovalListener()
{
    auto* listener = new LayerCallback(this, &TEffectParameterDlg::LayerDestroyed);
    m_layer->GetDestroyListeners().push_back(listener);
    // Remembered so that this entry can be found again among listeners that others may have added
    // to the list.
    m_removalListener = listener;
}

void TEffectParameterDlg::RemoveRemovalListener()
{
    // Deletes the panel's own entry and takes it out of the list. After LayerDestroyed
    // m_removalListener is null, so the list being walked is not changed.
    auto& listeners = m_layer->GetDestroyListeners();
    for (auto it = listeners.begin(); it != listeners.end(); ++it)
        if (*it == m_removalListener)
        {
            delete *it;
            listeners.erase(it);
            // Erasing makes the iterator invalid, so the loop must end here.
            break;
        }
    m_removalListener = nullptr;
}

void TEffectParameterDlg::LayerDestroyed(BV::Layer* layer)
{
    if (layer != m_layer)
        return;
    // The layer's list owns the listener and is being walked: it stays there.
    m_removalListener = nullptr;
    // The layer must still be usable at this point: unbinding reads its effect and clears its
    // callbacks.
    SetLayer(nullptr);
}

void TEffectParameterDlg::LayerMixOpChanged(BV::Layer* layer)
{
    m_mixCombo->SetItemIndex(layer->GetFxMixOp(), false);
}

void TEffectParameterDlg::LayerTransparencyChanged(BV::Layer* layer)
{
    m_transparencyBar->SetPos(layer->GetFxMixTransparency(), false);
}

void TEffectParameterDlg::LayerPaintModeChanged(BV::Layer* layer)
{
    m_paintButton->SetDown(layer->GetFxPaintMode() != 0);
}

void TEffectParameterDlg::LayerParamsChanged(BV::Layer* layer)
{
    // Shows the layer's parameters in the effect's panel without going through ParamsChanged.
    if (Effect* effect = layer->GetEffect())
        effect->UpdatePanel();
}

// ---- Size and layout

void TEffectParameterDlg::RequestSize()
{
    TForm* panel = GetEmbeddedPanel();
    // These sums must match LayoutControls. With a combo of 21, a panel of 200 and buttons of 25,
    // the height is 21 + 215 + 25 + 35 = 296; the last 35 are a gap of 5, the second button row
    // and a margin of 5. Without a panel it is 91.
    const int middle = panel ? panel->GetHeight() + 15 : 10;
    SetPreferredSize(GPoint(kWidth, m_mixCombo->GetHeight() + middle + m_paintButton->GetHeight() + 35));
    if (GetParent())
        GetParent()->InvalidateLayout();
}

void TEffectParameterDlg::DoLayout()
{
    GcForm::DoLayout();
    LayoutControls();
}

void TEffectParameterDlg::LayoutControls()
{
    // Before the first layout the control has no width yet, so the nominal one stands in.
    const int width = GetWidth() > 0 ? GetWidth() : kWidth;
    const int h0 = m_mixCombo->GetHeight();
    int y = h0 + 10;
    bool withParams = false;
    if (TForm* panel = GetEmbeddedPanel())
    {
        // The effect's panel keeps its own size and is centred across; a panel wider than this one
        // would start at a negative x.
        panel->SetBounds((width - panel->GetWidth()) / 2, h0 + 10, panel->GetWidth(), panel->GetHeight());
        y = h0 + panel->GetHeight() + 15;
        // An embedded panel implies a layer with an effect, so GetEffect is not null here.
        withParams = GetEffect()->HasParams();
    }
    m_fastPreviewButton->SetVisible(withParams);
    m_resetButton->SetVisible(withParams);

    // Centres the Apply and Cancel pair; the upper row starts at the same x. With two buttons of
    // 89 and a gap of 5, a width of 203 gives x = 10.
    const int x = (width - m_applyButton->GetWidth() - m_cancelButton->GetWidth() - kMargin) / 2;
    m_paintButton->SetPosition(x, y);
    m_fastPreviewButton->SetPosition(m_paintButton->GetLeft() + m_paintButton->GetWidth() + kMargin, y);
    m_resetButton->SetPosition(m_fastPreviewButton->GetLeft() + m_fastPreviewButton->GetWidth() + kMargin, y);
    const int row2 = y + m_paintButton->GetHeight() + kMargin;
    m_applyButton->SetPosition(x, row2);
    m_cancelButton->SetPosition(m_applyButton->GetLeft() + m_applyButton->GetWidth() + kMargin, row2);
    m_paintButton->Show();
    m_applyButton->Show();
    m_cancelButton->Show();
}

void TEffectParameterDlg::EnabledChanged()
{
    GcForm::EnabledChanged();
    // The controls sit in the form, not in this container: the form carries the state to them.
    GetForm()->SetEnabled(IsEnabled());
}

void TEffectParameterDlg::EnableButtons(bool enabled)
{
    // Separate from the enabled state of the whole panel: while a preview is open these five are
    // off, but the mix list and the transparency bar are not touched here.
    m_paintButton->SetEnabled(enabled);
    m_fastPreviewButton->SetEnabled(enabled);
    m_resetButton->SetEnabled(enabled);
    m_applyButton->SetEnabled(enabled);
    m_cancelButton->SetEnabled(enabled);
}

// ---- Controls

void TEffectParameterDlg::MixChanged(GcComboBox* box)
{
    const int index = box->GetItemIndex();
    // A negative index means that no item is selected.
    if (!m_layer || !m_layer->GetPicture() || index < 0)
        return;
    // The change goes through a picture command rather than straight to the layer, as does the end
    // of a transparency drag.
    PictureCommands::ChangeFxMixOp(*m_layer->GetPicture(), m_layer->GetIndex(),
                                   static_cast<signed char>(index));
}

void TEffectParameterDlg::TransparencyChanged(GcTrackBar* bar, bool dragging)
{
    if (!m_layer)
        return;
    const int position = bar->GetPos();
    if (dragging)
    {
        // The first step of a drag keeps the layer's value before it is overwritten below; -1
        // stands for no drag. Dragging from 20 over 30 to 40 writes the layer directly and ends in
        // a single command from 20 to 40.
        if (m_dragStart < 0)
            m_dragStart = m_layer->GetFxMixTransparency();
        m_layer->SetFxMixTransparency(position);
        ToolView* view = m_listener ? m_listener->GetActiveView() : nullptr;
        BV::Picture* picture = m_layer->GetPicture();
        if (!view || !picture)
            return;
        // The effect's rectangle is relative to the layer; adding the layer's position makes it a
        // rectangle of the picture.
        const GRect rect = m_layer->GetEffectRect() + m_layer->GetPosition();
        picture->AddChangedRect(ClipRect(rect));
        view->InvalidateRect(view->PictureRectToWindow(rect, true));
        // Repaints at once, so the picture follows the bar during the drag.
        view->FlushDamagedRect();
        return;
    }
    // The drag (or a click, a key, the wheel) ends: one undo step from where it started.
    const int start = m_dragStart >= 0 ? m_dragStart : m_layer->GetFxMixTransparency();
    // Cleared before the early return, so the next drag takes a fresh start value.
    m_dragStart = -1;
    // A drag that returns to its start leaves no undo step; the layer already has that value from
    // the last move.
    if (start == position || !m_layer->GetPicture())
        return;
    PictureCommands::ChangeFxTransparency(*m_layer->GetPicture(), m_layer->GetIndex(), start, position);
}

void TEffectParameterDlg::PaintClicked(GcButton* button)
{
    if (m_listener)
        m_listener->SetEffectPaintMode(button->IsDown() ? 1 : 0);
}

void TEffectParameterDlg::ApplyClicked(GcButton*)
{
    if (m_listener)
        m_listener->FinishEffectApply();
}

void TEffectParameterDlg::CancelClicked(GcButton*)
{
    if (m_listener)
        m_listener->FinishEffectClose();
}

void TEffectParameterDlg::ResetClicked(GcButton*)
{
    Effect* effect = GetEffect();
    if (!effect)
        return;
    // Refreshes that arrive while the parameters are being restored are ignored by ParamsChanged;
    // the call after it reports the whole reset once.
    m_busy = true;
    effect->RestoreLastParams();
    m_busy = false;
    ParamsChanged();
}

void TEffectParameterDlg::ParamsChanged()
{
    if (m_busy)
        return;
    // While the preview is open the changes concern the working copy, so the session and the
    // listener hear nothing until the parameters are taken.
    if (m_preview)
        m_preview->RequestPreview();
    else
        PassParamsChange();
}

EffectModalSession* TEffectParameterDlg::GetSession() const
{
    BV::Picture* picture = m_layer ? m_layer->GetPicture() : nullptr;
    auto* session =
        picture ? dynamic_cast<EffectModalSession*>(picture->FindModalSession(BV::Session::TypeEffectModal))
                : nullptr;
    // A modal session that works on another layer of the picture does not count.
    return session && session->GetLayer() == m_layer ? session : nullptr;
}

void TEffectParameterDlg::PassParamsChange()
{
    if (EffectModalSession* session = GetSession())
        session->ParamsChanged();
    if (m_listener)
        m_listener->EffectParamsChanged();
}

// ---- Fast preview

void TEffectParameterDlg::FastPreviewClicked(GcButton*)
{
    Effect* effect = GetEffect();
    EffectSrv* service = m_effectSrv;
    // One preview at a time: a second window would overwrite m_preview, and the first could no
    // longer be closed from here.
    if (!effect || !service || m_preview)
        return;
    Effect* copy = service->CreateEffect(effect->GetId(), true, -1);
    if (!copy)
        return;
    copy->CopyParamsFrom(effect);
    // Makes the copy's own panel show the parameters just copied.
    copy->UpdatePanel();

    // The preview is given the current layer of the active view, and the bound layer if there is
    // no view or it has no picture.
    BV::Layer* layer = m_layer;
    if (ToolView* view = m_listener ? m_listener->GetActiveView() : nullptr)
        if (BV::Picture* picture = view->GetPicture())
            layer = picture->GetCurrentLayer();
    SkinForm* mainWindow = m_listener ? m_listener->GetMainWindow() : nullptr;
    try
    {
        // The window owns the copy from here on, also when it fails.
        m_workingCopy = copy;
        m_preview = new TPreviewBoxDlg(mainWindow, this, copy, layer);
        EnableButtons(false);
        // Together with the disabled buttons this keeps the user in the preview window, although
        // Show does not wait for it to close.
        if (mainWindow)
            mainWindow->SetEnabled(false);
        m_preview->Show();
    }
    catch (...)
    {
        // No preview then; the buttons come back with the next binding.
        m_preview = nullptr;
        m_workingCopy = nullptr;
    }
}

void TEffectParameterDlg::ClosePreview(bool take)
{
    if (!m_preview)
        return;
    Effect* effect = GetEffect();
    if (take && effect)
    {
        // Must happen before the window is deleted, because the working copy goes with it.
        effect->CopyParamsFrom(m_preview->GetWorkingCopy());
        // The panel shown here follows the parameters taken.
        effect->UpdatePanel();
        // Called directly: m_preview is still set, so ParamsChanged would send the change to the
        // window that is closing.
        PassParamsChange();
    }
    TPreviewBoxDlg* preview = m_preview;
    // Cleared before the window is hidden and deleted, so a parameter change or another
    // ClosePreview during that time does not reach it.
    m_preview = nullptr;
    m_workingCopy = nullptr;
    preview->Hide();
    delete preview;
    // The copy's panel went with the window; the layer's own is the one this panel shows.
    if (effect)
        if (TForm* panel = effect->GetPanel())
        {
            // The effect's panel may have been given another parent in the meantime; it must be
            // back in this form before LayoutControls will place it.
            if (panel->GetParent() != GetForm())
                panel->SetParent(GetForm());
            panel->Show();
            LayoutControls();
        }
    // Undoes what FastPreviewClicked switched off, whether or not the parameters were taken.
    if (m_listener)
        if (SkinForm* mainWindow = m_listener->GetMainWindow())
            mainWindow->SetEnabled(true);
    EnableButtons(true);
}
