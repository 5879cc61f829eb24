/*
 * Turns a class name into a new component. CreateComponentOfClass walks a table of names and
 * factory functions in order and calls the factory of the first match with the owner it was given.
 */
#include "GcComponentClasses.h"

#include "GcButton.h"
#include "GcCheckBox.h"
#include "GcComboBox.h"
#include "GcImage.h"
#include "GcNumEdit.h"
#include "GcPanel.h"
#include "GcTextBlock.h"
#include "GcTextLink.h"
#include "GcTrackBar.h"

#include <vector>

namespace
{
const std::vector<GcComponentClass>& ComponentClasses()
{
    // Built on the first call and shared by later ones. The lambdas capture nothing, which lets
    // them convert to the plain function pointer in the entry.
    static const std::vector<GcComponentClass> classes = {
        {"Button", [](GcComponent* owner) -> GcComponent* { return new GcButton(owner); }},
        {"CheckBox", [](GcComponent* owner) -> GcComponent* { return new GcCheckBox(owner); }},
        {"ComboBox", [](GcComponent* owner) -> GcComponent* { return new GcComboBox(owner); }},
        {"Image", [](GcComponent* owner) -> GcComponent* { return new GcImage(owner, nullptr); }},
        {"NumEdit", [](GcComponent* owner) -> GcComponent* { return new GcNumEdit(owner); }},
        {"Panel", [](GcComponent* owner) -> GcComponent* { return new GcPanel(owner, nullptr); }},
        {"TextBlock", [](GcComponent* owner) -> GcComponent* { return new GcTextBlock(owner); }},
        {"TextLink", [](GcComponent* owner) -> GcComponent* { return new GcTextLink(owner); }},
        {"TrackBar", [](GcComponent* owner) -> GcComponent* { return new GcTrackBar(owner); }},
    };
    return classes;
}
} // namespace

GcComponent* CreateComponentOfClass(const GString& className, GcComponent* owner)
{
    // "Panel", for example, passes five entries and runs the sixth; nothing is created before a
    // name matches.
    for (const GcComponentClass& entry : ComponentClasses())
        if (className == entry.name)
            return entry.create(owner);
    return nullptr;
}
