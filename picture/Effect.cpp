/*
 * Keeps an effect's parameters as whole sets that subclasses fill and read through virtual
 * methods: two stored sets to return to, and one with what was last recorded as told.
 * NotifyParamsChanged compares complete sets, so calling it without a real change tells nobody.
 */
#include "Effect.h"

#include "RStr.h"

Effect::Effect() = default;

Effect::~Effect() = default;

void Effect::NotifyParamsChanged()
{
    GParamSet current;
    SaveParamsToSet(current);
    if (current == m_lastNotified)
        return;
    // Recorded while locked too: a change made while the panel is being refreshed is never
    // reported later.
    if (!m_notificationLock && m_listener)
        m_listener->Invoke(this);
    m_lastNotified = current;
}

void Effect::StoreParams(int kind)
{
    if (kind == 1)
    {
        // Cleared first, so that keys of an earlier store cannot linger beside the ones saved now.
        m_stored1.Clear();
        SaveParamsToSet(m_stored1);
    }
    else if (kind == 2)
    {
        m_stored2.Clear();
        SaveParamsToSet(m_stored2);
    }
}

void Effect::RestoreParams(int kind)
{
    if (kind == 0)
        ResetParams();
    else if (kind == 1)
        LoadParamsFromSet(m_stored1);
    else if (kind == 2)
        LoadParamsFromSet(m_stored2);
}

GString Effect::GetCategoryName()
{
    return CategoryName(GetCategory());
}

GString Effect::CategoryName(int category)
{
    struct Name
    {
        int category;
        int stringId;
    };
    // Pairs of category code and string resource id. A code that is not listed, such as the
    // default -1, falls through to string 50025.
    static const Name kNames[] = {
        {1000, 49476},  {1100, 49622},  {2000, 49661},  {3000, 49707},  {4000, 49952},
        {5000, 49982},  {6000, 50058},  {7000, 50060},  {8000, 50065},  {9000, 50131},
        {10000, 50155}, {11000, 50156}, {12000, 50177}, {13000, 50202},
    };
    if (category == 0)
        return GString("_base_");
    for (const Name& name : kNames)
        if (name.category == category)
            return LoadRStrGString(name.stringId);
    return LoadRStrGString(50025);
}

void Effect::SetListener(std::unique_ptr<Listener> listener)
{
    m_listener = std::move(listener);
}
