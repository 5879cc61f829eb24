// What the controls of a thread share: the control under the pointer (for CM_MOUSEENTER and
// CM_MOUSELEAVE), the control holding the mouse capture (a windowless one gets it through its
// parent's window) and the drag in progress.
#pragma once
#include "TRect.h"

class TControl;
class TObject;

namespace vcl_detail
{

struct DragState
{
    TControl* source = nullptr;
    TObject* dragObject = nullptr;
    bool started = false;
    TPoint start;
    int threshold = 5;
    TControl* target = nullptr;
    bool accepted = false;
};

struct ControlTracking
{
    TControl* mouseControl = nullptr;
    TControl* captureControl = nullptr;
    DragState drag;
};

ControlTracking& Tracking();

} // namespace vcl_detail
