#include "UnionOfRects.h"

#include "ActnChangeFxPaintMode.h"
#include "PictureActionVector.h"

namespace
{

void UniteTarget(ClipRect& result, const PictureAction* action, OperationTarget target)
{
    if (!action)
        return;
    const OperationTargetRects rects = action->GetTargetRects();
    auto it = rects.find(target);
    if (it != rects.end())
        result.Unite(it->second);
}

} // namespace

ClipRect UnionOfSelectionRects(const PictureActionVector& actions)
{
    ClipRect result;
    for (const PictureAction* action : actions)
        UniteTarget(result, action, otSelection);
    return result;
}

ClipRect UnionOfLayerRects(const PictureActionVector& actions)
{
    ClipRect result;
    // Switching the paint mode repaints through the other mask but paints nothing: it is no
    // part of what was painted.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        if (!dynamic_cast<const ActnChangeFxPaintMode*>(*it))
            UniteTarget(result, *it, otLayer);
    return result;
}
