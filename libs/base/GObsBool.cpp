/*
 * Holds a flag and tells its owned listeners of each change. Set, AddListener and RemoveListener
 * may nest through a listener's call, and m_telling counts the rounds under way.
 */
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
    // Stored before the telling, so a listener calling Get sees the new value.
    m_value = value;
    // By index: a listener may add another listener while it is told.
    ++m_telling;
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        if (m_listeners[i])
            m_listeners[i]->Invoke(value);
    if (--m_telling == 0)
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
}

void GObsBool::AddListener(GFunctorBase1_void<bool>* listener)
{
    if (listener)
        m_listeners.push_back(listener);
}

bool GObsBool::RemoveListener(GFunctorBase1_void<bool>* listener)
{
    if (!listener)
        return false;
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return false;
    // Erasing would shift later listeners down and make a running loop skip one.
    if (m_telling > 0)
        *it = nullptr;
    else
        m_listeners.erase(it);
    delete listener;
    return true;
}
