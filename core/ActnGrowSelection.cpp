/*
 * Queues a single grow operation built from the stored amount, and names the step by that amount.
 */
#include "ActnGrowSelection.h"

#include "PicOpGrowSelection.h"
#include "RStr.h"

#include <new>

ActnGrowSelection::~ActnGrowSelection() = default;

GString ActnGrowSelection::GetName() const
{
    // An amount of 0 gets 49264, just as a negative one does.
    return LoadRStrGString(m_amount >= 1 ? 49263 : 49264);
}

bool ActnGrowSelection::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpGrowSelection(m_picture, m_amount));
}
