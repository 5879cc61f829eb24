// The component classes a template names in its "class" attribute: one entry per class, added
// beside the class when it lands.
#pragma once
#include "GString.h"

class GcComponent;

struct GcComponentClass
{
    const char* name;
    // Makes the component with its owner.
    GcComponent* (*create)(GcComponent* owner);
};

// The component of the class named, owned by `owner`; null for a class not in the table.
GcComponent* CreateComponentOfClass(const GString& className, GcComponent* owner);
