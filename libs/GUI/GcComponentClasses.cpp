#include "GcComponentClasses.h"

#include "GcButton.h"
#include "GcImage.h"
#include "GcNumEdit.h"
#include "GcPanel.h"
#include "GcTextBlock.h"
#include "GcTrackBar.h"

#include <vector>

namespace
{
const std::vector<GcComponentClass>& ComponentClasses()
{
    static const std::vector<GcComponentClass> classes = {
        {"Button", [](GcComponent* owner) -> GcComponent* { return new GcButton(owner); }},
        {"Image", [](GcComponent* owner) -> GcComponent* { return new GcImage(owner, nullptr); }},
        {"NumEdit", [](GcComponent* owner) -> GcComponent* { return new GcNumEdit(owner); }},
        {"Panel", [](GcComponent* owner) -> GcComponent* { return new GcPanel(owner, nullptr); }},
        {"TrackBar", [](GcComponent* owner) -> GcComponent* { return new GcTrackBar(owner); }},
        {"TextBlock", [](GcComponent* owner) -> GcComponent* { return new GcTextBlock(owner); }},
    };
    return classes;
}
} // namespace

GcComponent* CreateComponentOfClass(const GString& className, GcComponent* owner)
{
    for (const GcComponentClass& entry : ComponentClasses())
        if (className == entry.name)
            return entry.create(owner);
    return nullptr;
}
