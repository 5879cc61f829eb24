/*
 * Supplies what the option panels have in common: factories that make labels, buttons, lists and
 * number fields in one style, a switch for a panel's listed controls, and a single relayout
 * callback. The factories return plain pointers to controls without an owner, so the calling panel
 * must keep and delete them. Relayout requests go through one static handler, so a panel can ask
 * for a new layout without knowing the bar.
 */
#include "ToolParamsDlg.h"

#include "GSkin.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "RStr.h"
#include "SkinColors.h"
#include "SkinSrv.h"

#include <utility>

namespace
{
// Installed by the main window once it exists.
std::function<void()>& RelayoutHandler()
{
    // Built on the first call, so a handler can be installed at any point of start-up. It starts
    // empty, which RequestRelayout tests for, since calling an empty std::function throws.
    static std::function<void()> handler;
    return handler;
}
} // namespace

ToolParamsDlg::ToolParamsDlg(GcComponent* owner) : GcContainer(owner, nullptr, 0) {}

ToolParamsDlg::~ToolParamsDlg() = default;

void ToolParamsDlg::EnableControls(bool enable)
{
    for (GcComponent* control : m_controls)
        control->SetEnabled(enable);
}

void ToolParamsDlg::RequestRelayout()
{
    if (RelayoutHandler())
        RelayoutHandler()();
}

void ToolParamsDlg::SetRelayoutHandler(std::function<void()> handler)
{
    RelayoutHandler() = std::move(handler);
}

GcImage* ToolParamsDlg::CreateDivider()
{
    const SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* skin = skins ? skins->GetToolsTbSkin() : nullptr;
    // Without the skin the image gets a null snippet, but the panel still has a divider to list.
    return new GcImage(this, skin ? skin->GetSnippet("HorzDivider") : nullptr);
}

GColor ToolParamsDlg::BarColor()
{
    return g_skinColors[kToolParamsTbBgColor];
}

GcLabel* ToolParamsDlg::NewLabel(int textId, bool colon)
{
    auto* label = new GcLabel(nullptr, BarColor());
    // Id 0 gives an empty text, so with the colon asked for the label reads just ":".
    GString text = textId ? LoadRStrGString(textId) : GString();
    if (colon)
        text += ":";
    label->SetCaption(text);
    return label;
}

GcButton* ToolParamsDlg::NewButton(const char* name, int hintId)
{
    auto* button = new GcButton(nullptr);
    const SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* skin = skins ? skins->GetToolParamsTbIconsSkin() : nullptr;
    if (GButtonPhases* phases = skin ? skin->GetButtonPhases(name) : nullptr)
        button->SetPhases(phases);
    else
    {
        // Without the skin the name at least tells the buttons apart.
        button->SetCaption(name);
        button->SetSize(kPlainButtonSize, kPlainButtonSize);
    }
    if (hintId)
        button->SetHint(LoadRStrGString(hintId));
    return button;
}

GcComboBox* ToolParamsDlg::NewComboBox(int itemsId, int width, int height, int hintId)
{
    auto* combo = new GcComboBox(nullptr);
    combo->SetSize(width, height);
    combo->SetPreferredSize(GPoint(width, height));
    if (itemsId)
        // The string table writes the line breaks of a list's items as "\n".
        combo->SetItemsText(LoadRStrGString(itemsId).Replace("\\n", "\r\n"));
    if (hintId)
        combo->SetHint(LoadRStrGString(hintId));
    return combo;
}

GcNumEdit* ToolParamsDlg::NewNumEdit(int width, int height, int minimum, int maximum, int value, int hintId)
{
    auto* edit = new GcNumEdit(nullptr);
    edit->SetSize(width, height);
    edit->SetPreferredSize(GPoint(width, height));
    // The range goes in before the value, so the value is set with its limits already in place.
    edit->SetRange(minimum, maximum);
    edit->SetStep(1);
    edit->SetValue(value);
    if (hintId)
        edit->SetHint(LoadRStrGString(hintId));
    return edit;
}
