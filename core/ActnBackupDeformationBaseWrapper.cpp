#include "ActnBackupDeformationBaseWrapper.h"

#include "ActnBackupDeformationBase.h"

#include <memory>
#include <new>

ActnBackupDeformationBaseWrapper::~ActnBackupDeformationBaseWrapper() = default;

GString ActnBackupDeformationBaseWrapper::GetName() const
{
    return m_wrapped ? m_wrapped->GetName() : GString();
}

bool ActnBackupDeformationBaseWrapper::CreateSubActions()
{
    return AddSubAction(new (std::nothrow) ActnBackupDeformationBase(m_picture, m_wrapped));
}

bool ActnBackupDeformationBaseWrapper::AppendWrapped()
{
    if (!m_wrapped)
        return false;
    try
    {
        m_subActions.reserve(m_subActions.size() + 1);
    }
    catch (...)
    {
        // The caller still owns the action.
        return false;
    }
    m_subActions.push_back(std::unique_ptr<PictureAction>(m_wrapped));
    return true;
}

bool ActnBackupDeformationBaseWrapper::Toggle()
{
    if (!m_prepared)
        return false;
    const int count = static_cast<int>(m_subActions.size());
    // Doing: the wrapped action (last) first; undoing: the bases (first) first.
    const int first = m_done ? 0 : count - 1;
    const int step = m_done ? 1 : -1;
    for (int n = 0, i = first; n < count; ++n, i += step)
    {
        if (m_subActions[i]->Toggle())
            continue;
        // Those already toggled go back, so the picture is as it was.
        for (int j = i - step; j >= 0 && j < count; j -= step)
            if (!m_subActions[j]->Toggle())
                break;
        return false;
    }
    m_done = !m_done;
    return true;
}
