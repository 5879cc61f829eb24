#include "UnionOfRects.h"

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
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        UniteTarget(result, *it, otLayer);
    return result;
}
