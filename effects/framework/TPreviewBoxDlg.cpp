#include "TPreviewBoxDlg.h"

#include "ColorVCL.h"
#include "Effect.h"
#include "EffectProvider.h"
#include "HiddenWindow.h"
#include "Layer.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "Selection.h"
#include "SkinColors.h"
#include "TButton.h"
#include "TEffectParameterDlg.h"
#include "TPreviewBoxEx3.h"

#include <set>

namespace
{
constexpr UINT kCloseMessage = WM_USER + 1;

// The open windows: a close request posted by a window that went meanwhile finds nobody.
std::set<TPreviewBoxDlg*>& OpenWindows()
{
    static std::set<TPreviewBoxDlg*> windows;
    return windows;
}

// Where the close requests wait for the message loop; one for the user-interface thread.
HiddenWindow& CloseQueue()
{
    // Kept to the end of the process: the window system may be gone before static destructors run.
    static HiddenWindow& window = *new HiddenWindow(
        [](UINT message, WPARAM take, LPARAM target, LRESULT& result)
        {
            if (message != kCloseMessage)
                return false;
            result = 0;
            auto* dlg = reinterpret_cast<TPreviewBoxDlg*>(target);
            if (OpenWindows().count(dlg) && dlg->OnClosePreview)
                dlg->OnClosePreview(take != 0);
            return true;
        });
    return window;
}

TButton* MakeButton(TPreviewBoxDlg* dlg, int captionId)
{
    auto* button = new TButton(dlg);
    button->SetParent(dlg);
    button->SetBounds(0, 0, 73, 25);
    button->SetCaption(LoadRStr(captionId));
    return button;
}
} // namespace

TPreviewBoxDlg::TPreviewBoxDlg(TComponent* owner, TEffectParameterDlg* panel, Effect* workingCopy,
                               BV::Layer* layer)
    : ResizeSkinForm(owner), m_panel(panel), m_workingCopy(workingCopy), m_layer(layer)
{
    OnClosePreview = [this](bool take)
    {
        if (m_panel)
            m_panel->ClosePreview(take);
    };
    try
    {
        if (!m_workingCopy || !m_layer)
            throw GEx();
        SetFormStyle(fsStayOnTop);
        // The client area around the box and the panel in the dialogs' colour: a resizable skinned
        // form leaves its background to the window, which fills it from this colour.
        SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
        m_eraseBackground = true;
        SetCaption(LoadRStrGString(49988));
        m_previewBox = new TPreviewBoxEx3(this);
        m_previewBox->SetParent(this);

        m_workingCopy->ProgressClear();
        m_effectPanel = m_workingCopy->GetPanel();
        if (m_effectPanel)
        {
            m_effectPanel->SetParent(this);
            m_effectPanel->Show();
        }
        m_provider = std::make_unique<EffectProvider>(m_workingCopy.get());

        m_okButton = MakeButton(this, 49860);
        m_cancelButton = MakeButton(this, 49185);
        m_okButton->OnClick = [this](TObject*) { OkClick(); };
        m_cancelButton->OnClick = [this](TObject*) { PostClose(false); };

        HandleNeeded();
        SetBounds(GetLeft(), GetTop(), kMinWidth, kMinHeight);
        PlaceOverMainWindow();
        PixMapARGB32* source = m_layer->GetPixels(true);
        if (!source)
            source = m_layer->GetPixels();
        m_previewBox->StartEffectPreview(GRect(0, 0, m_layer->GetWidth(), m_layer->GetHeight()), source,
                                         m_layer->GetEffectMask(), m_layer->GetFxMixTransparency(),
                                         m_layer->GetFxMixOp(), m_provider.get(), GetClientWidth(),
                                         GetClientHeight(), 0, 0);
        FormResize();
        OnResize = [this](TObject*) { FormResize(); };
    }
    catch (...)
    {
        // The copy goes with the window; its panel must not go while the window shows it.
        TakeOutEffectPanel();
        throw;
    }
    OpenWindows().insert(this);
}

TPreviewBoxDlg::~TPreviewBoxDlg()
{
    OpenWindows().erase(this);
    OnResize = nullptr;
    // The preview's thread ends before the provider and the copy it renders with.
    delete m_previewBox;
    m_previewBox = nullptr;
    m_provider.reset();
    TakeOutEffectPanel();
    m_workingCopy.reset();
}

void TPreviewBoxDlg::TakeOutEffectPanel()
{
    if (!m_effectPanel)
        return;
    m_effectPanel->Hide();
    m_effectPanel->SetParent(nullptr);
    m_effectPanel = nullptr;
}

void TPreviewBoxDlg::RequestPreview()
{
    if (m_previewBox)
        m_previewBox->RequestPreview();
}

GcSizeConstraints TPreviewBoxDlg::GetMinimumSize()
{
    return GcSizeConstraints(kMinWidth, kMinHeight, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN));
}

void TPreviewBoxDlg::FormResize()
{
    if (!m_previewBox)
        return;
    const int cw = GetClientWidth(), ch = GetClientHeight();
    const int panelWidth = m_effectPanel ? m_effectPanel->GetWidth() : 0;
    const int panelHeight = m_effectPanel ? m_effectPanel->GetHeight() : 0;
    const int okWidth = m_okButton->GetWidth(), okHeight = m_okButton->GetHeight();
    m_previewBox->SetPreviewSize(cw - panelWidth, ch);
    const int panelLeft = m_previewBox->GetWidth();
    const int panelTop = (ch - panelHeight - okHeight + 5) / 2;
    if (m_effectPanel)
        m_effectPanel->SetBounds(panelLeft, panelTop, panelWidth, panelHeight);
    const int okLeft = (panelWidth - okWidth - m_cancelButton->GetWidth() - 5) / 2 + panelLeft;
    const int buttonTop = panelTop + panelHeight + 5;
    m_okButton->SetBounds(okLeft, buttonTop, okWidth, okHeight);
    m_cancelButton->SetBounds(okLeft + okWidth + 5, buttonTop, m_cancelButton->GetWidth(),
                              m_cancelButton->GetHeight());
}

void TPreviewBoxDlg::OkClick()
{
    // The layer's effect takes the copy's parameters; the panel renders the layer anew.
    if (Effect* effect = m_layer->GetEffect())
        effect->CopyParamsFrom(m_workingCopy.get());
    PostClose(true);
}

void TPreviewBoxDlg::PostClose(bool take)
{
    PostMessageA(CloseQueue().GetHandle(), kCloseMessage, take ? 1 : 0, reinterpret_cast<LPARAM>(this));
}

bool TPreviewBoxDlg::HandleShortCut(uint16_t shortCut)
{
    if (shortCut != VK_ESCAPE)
        return false;
    PostClose(false);
    return true;
}

bool TPreviewBoxDlg::QueryClose()
{
    PostClose(false);
    return false;
}
