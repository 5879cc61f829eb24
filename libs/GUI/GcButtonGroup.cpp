/*
 * Keeps the buttons in a list, resets all but one on request, and ends with its last member.
 */
#include "GcButtonGroup.h"

#include "GcButton.h"

#include <algorithm>

GcButtonGroup::~GcButtonGroup()
{
    for (GcButton* member : m_members)
        member->DetachFromGroup();
}

void GcButtonGroup::ReleaseOthers(GcButton* button)
{
    for (GcButton* member : m_members)
        if (member != button)
            member->SetState(0);
}

void GcButtonGroup::Join(GcButton* button)
{
    if (std::find(m_members.begin(), m_members.end(), button) == m_members.end())
        m_members.push_back(button);
}

void GcButtonGroup::Leave(GcButton* button)
{
    m_members.erase(std::remove(m_members.begin(), m_members.end(), button), m_members.end());
    // The list is already empty, so the destructor detaches nobody; a caller must not touch the
    // group afterwards.
    if (m_members.empty())
        delete this;
}
