/*
 * Builds dialog controls in a fixed order: create, attach to the parent, place, then set the text.
 * Labels belong to the owner component, while a button belongs to the caller through the returned
 * pointer.
 */
#include "DialogControls.h"

#include "GcButton.h"
#include "RStr.h"
#include "TLabel.h"

#include <algorithm>

TLabel* MakeLabel(TWinControl* parent, TComponent* owner, int left, int top, const GString& text)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(text.GetData());
    return label;
}

TLabel* MakeLabelBefore(TWinControl* parent, TComponent* owner, int controlLeft, int top, const GString& text)
{
    TLabel* label = MakeLabel(parent, owner, 0, top, text);
    // The width is known only once the text is set. With controlLeft 100, a width of 60 gives left
    // 36; a width of 120 is held at 2.
    label->SetLeft(std::max(2, controlLeft - 4 - label->GetWidth()));
    return label;
}

GString Colon(int id)
{
    return LoadRStrGString(id) + ":";
}

std::unique_ptr<GcButton> MakeButton(TWinControl* parent, int left, int top, int width, int textId)
{
    auto button = std::make_unique<GcButton>(nullptr);
    button->SetParentWindow(parent);
    button->SetBounds(left, top, width, 25);
    button->SetCaption(LoadRStrGString(textId));
    button->Show();
    return button;
}
