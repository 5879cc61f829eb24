/*
 * Swaps the whole tag list of a text object: Prepare only checks that both copies exist, Toggle
 * takes the direction from the done flag and Apply sets the text.
 */
#include "ActnChangeTextLayer.h"

#include "GEx.h"
#include "Picture.h"
#include "RStr.h"
#include "TextObject.h"

ActnChangeTextLayer::ActnChangeTextLayer(BV::Picture* picture, int layerIndex, const TextTag* oldTags,
                                         const TextTag* newTags)
    : PictureAction(picture), m_layerIndex(layerIndex), m_oldTags(CopyTextTagList(oldTags)),
      m_newTags(CopyTextTagList(newTags))
{
}

ActnChangeTextLayer::~ActnChangeTextLayer() = default;

GString ActnChangeTextLayer::GetName() const
{
    return LoadRStrGString(50300);
}

bool ActnChangeTextLayer::Prepare()
{
    return m_oldTags && m_newTags;
}

bool ActnChangeTextLayer::Toggle()
{
    // While the done flag is false this sets the new tags, while it is true the old ones; the flag
    // flips only after success, so a failed call leaves the direction as it was.
    if (!Apply(m_done))
        return false;
    m_done = !m_done;
    return true;
}

bool ActnChangeTextLayer::Apply(bool reverse)
{
    // The layer is looked up by index on each call, and the cast gives null for a layer of another
    // kind.
    BV::TextObject* text = dynamic_cast<BV::TextObject*>(m_picture->GetLayer(m_layerIndex));
    const TextTag* tags = reverse ? m_oldTags.get() : m_newTags.get();
    if (!text || !tags)
        return false;
    try
    {
        text->SetText(tags);
    }
    catch (const GExNoMemory&)
    {
        return false;
    }
    return true;
}

OperationTargetRects ActnChangeTextLayer::GetTargetRects() const
{
    OperationTargetRects rects;
    rects[otLayer] = ClipRect(m_picture->GetRect());
    return rects;
}

LayersChanges ActnChangeTextLayer::GetLayersChanges() const
{
    LayersChanges changes;
    changes[m_layerIndex] = LayerChanges(ClipRect(m_picture->GetRect()), true);
    return changes;
}
