#include "GcComponentClasses.h"

#include <vector>

namespace
{
// Entries as {"Button", [](GcComponent* owner) -> GcComponent* { return new GcButton(owner); }}.
const std::vector<GcComponentClass>& ComponentClasses()
{
    static const std::vector<GcComponentClass> classes = {};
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
