// An item of an icon popup button: a text with an optional icon and an action, enabled or not. Copies of an
// item share its action, which lives as long as any copy: a list the button clears while its panel is open
// keeps the panel's actions alive.
#pragma once
#include "GFunctor.h"
#include "GString.h"

#include <memory>

class GcIconPopupButton;

struct IPBItem
{
    using Action = GFunctorBase1_void<GcIconPopupButton*>;

    GString text;
    // Button phases in the button's skin; empty for no icon.
    GString iconName;
    GString hint;
    std::shared_ptr<Action> action;
    // A disabled item shows greyed and cannot be chosen.
    bool enabled = true;
};
