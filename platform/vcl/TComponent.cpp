/*
 * Keeps the ownership tree of components and tells them who comes and goes. Ownership is recorded
 * at both ends, m_components in the owner and m_owner in the child, and Insert and Remove change
 * the two together. Free notifications are a second link, listed on both sides, so whichever
 * component is destroyed first can reach the other. Destruction marks the subtree, notifies the
 * linked components, deletes the owned ones and last leaves the owner's list.
 */
#include "TComponent.h"

#include "EComponentError.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace
{

bool SameName(const AnsiString& a, const AnsiString& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A component's name is empty or an identifier: a letter or "_", then letters, digits and "_".
bool IsIdentifier(const AnsiString& name)
{
    const char* text = name.c_str();
    if (!*text)
        return true;
    // The cast keeps bytes above 0x7F from reaching isalpha as negative values, for which its
    // behaviour is undefined.
    if (!std::isalpha(static_cast<unsigned char>(*text)) && *text != '_')
        return false;
    for (const char* c = text + 1; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return false;
    return true;
}

void Erase(std::vector<TComponent*>& list, TComponent* component)
{
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

} // namespace

TComponent::TComponent(TComponent* owner)
{
    // The owner announces the newcomer from here, before derived constructors have run, so a
    // Notification override that receives opInsert can rely on the TComponent part only.
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    // Those that asked to hear of this one's end forget it, and it forgets them.
    while (!m_freeNotifies.empty())
    {
        TComponent* other = m_freeNotifies.back();
        // Unlinked on both sides before the call, so each round shortens the list whatever the
        // other's handler does with the link.
        m_freeNotifies.pop_back();
        Erase(other->m_freeNotifies, this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    // DestroyComponents clears m_owner before it deletes, so this runs only for a component
    // destroyed ahead of its owner.
    if (m_owner)
        m_owner->RemoveComponent(this);
}

TComponent* TComponent::GetComponent(int index) const
{
    if (index < 0 || index >= GetComponentCount())
        return nullptr;
    return m_components[static_cast<size_t>(index)];
}

int TComponent::GetComponentIndex() const
{
    if (!m_owner)
        return -1;
    const auto& list = m_owner->m_components;
    auto at = std::find(list.begin(), list.end(), this);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

void TComponent::SetName(const AnsiString& name)
{
    if (name == m_name)
        return;
    if (!IsIdentifier(name))
        throw EComponentError(std::string("\"") + name.c_str() + "\" is not a valid component name");
    if (m_owner && !name.IsEmpty())
    {
        TComponent* other = m_owner->FindComponent(name);
        // The search ignores case, so renaming Edit1 to edit1 can find the component itself, which
        // is no clash.
        if (other && other != this)
            throw EComponentError(std::string("A component named ") + name.c_str() + " already exists");
    }
    m_name = name;
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    // Unnamed components are allowed in any number, so an empty name must not match the first of
    // them.
    if (name.IsEmpty())
        return nullptr;
    for (TComponent* component : m_components)
        if (SameName(component->m_name, name))
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->m_owner == this)
        return;
    // Checked before the old owner is left, so a clash leaves the ownership as it was.
    if (!component->m_name.IsEmpty() && FindComponent(component->m_name))
        throw EComponentError(std::string("A component named ") + component->m_name.c_str() +
                              " already exists");
    if (component->m_owner)
        component->m_owner->RemoveComponent(component);
    Insert(component);
    // Every owned component, and the owner itself, hears of the newcomer.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->m_owner != this)
        return;
    // The component is still in the list while the others are told, which is why Notification
    // skips it.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::DestroyComponents()
{
    // Last inserted first; a component may destroy others of the list in its destructor, so the
    // list is read anew each time.
    while (!m_components.empty())
    {
        TComponent* component = m_components.back();
        // Unlinked before the delete, so the destructor finds no owner and does not call back into
        // this list.
        Remove(component);
        delete component;
    }
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    // The two lists are checked separately, so asking twice adds no second entry on either side.
    if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), component) == m_freeNotifies.end())
        m_freeNotifies.push_back(component);
    if (std::find(component->m_freeNotifies.begin(), component->m_freeNotifies.end(), this) ==
        component->m_freeNotifies.end())
        component->m_freeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    Erase(m_freeNotifies, component);
    Erase(component->m_freeNotifies, this);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // An owner passes what it hears on to what it owns, as the owned components of a form hear
    // of each other's coming and going.
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    for (size_t i = m_components.size(); i-- > 0;)
    {
        // A handler may shorten the list. If five components are owned and the call for index 4
        // removes two, index 3 is past the end and skipped, and the walk goes on at 2.
        if (i >= m_components.size())
            continue;
        TComponent* owned = m_components[i];
        if (owned != component)
            owned->Notification(component, operation);
    }
}

void TComponent::Destroying()
{
    // A component already marked through its owner returns here when its own destructor calls
    // this.
    if (m_state & csDestroying)
        return;
    m_state |= csDestroying;
    for (TComponent* component : m_components)
        component->Destroying();
}

void TComponent::Insert(TComponent* component)
{
    m_components.push_back(component);
    component->m_owner = this;
}

void TComponent::Remove(TComponent* component)
{
    Erase(m_components, component);
    component->m_owner = nullptr;
}
