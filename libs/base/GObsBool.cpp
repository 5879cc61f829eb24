#include "GObsBool.h"

#include <algorithm>
#include <cstddef>

GObsBool::~GObsBool()
{
    for (auto* listener : m_listeners)
        delete listener;
}

void GObsBool::Set(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    // By index: a listener may add another listener while it is told.
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->Invoke(value);
}

void GObsBool::AddListener(GFunctorBase1_void<bool>* listener)
{
    if (listener)
        m_listeners.push_back(listener);
}

bool GObsBool::RemoveListener(GFunctorBase1_void<bool>* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return false;
    m_listeners.erase(it);
    delete listener;
    return true;
}
