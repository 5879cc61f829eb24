/*
 * Makes an object from the selection, then queues two parts in this order: inserting the object
 * and clearing the selection.
 */
#include "ActnCreateObjectFromSelection.h"

#include "ActnAddLayer.h"
#include "Object.h"
#include "PicOpClearSelection.h"
#include "Picture.h"
#include "RStr.h"

#include <new>

ActnCreateObjectFromSelection::~ActnCreateObjectFromSelection() = default;

GString ActnCreateObjectFromSelection::GetName() const
{
    return LoadRStrGString(49844);
}

bool ActnCreateObjectFromSelection::CreateSubActions()
{
    BV::Object* object = m_picture->MakeObjectFromSelection();
    if (!object)
        return false;
    // With current index 2 the object goes in at index 3, directly above the current layer.
    ActnAddLayer* add =
        new (std::nothrow) ActnAddLayer(m_picture, object, m_currentIndex + 1, m_currentIndex, 1);
    if (!add)
    {
        // Nothing else holds the object at this point.
        delete object;
        return false;
    }
    return AddSubAction(add) && AddPicOp(new (std::nothrow) PicOpClearSelection(m_picture));
}
