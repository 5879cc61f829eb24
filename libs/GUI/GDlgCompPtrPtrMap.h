// The components a template dialog asks for by name: for each, the member of the derived dialog
// that receives it and the check that the component is of the member's class.
#pragma once
#include "GMap.h"
#include "GString.h"

class GcComponent;

struct GDlgCompPtrPtr
{
    // The address of the member pointer.
    void* member = nullptr;
    // Stores the component into the member when it is of the member's class; false, storing
    // nothing, when it is not.
    bool (*bind)(void* member, GcComponent* component) = nullptr;
};

using GDlgCompPtrPtrMap = GMap<GString, GDlgCompPtrPtr>;
