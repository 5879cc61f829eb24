// Components: an owner destroys the components it owns, once, in reverse order of insertion; a
// component destroyed first leaves its owner's list. Components that asked with FreeNotification
// (and the owner's components among themselves) hear of insertions and removals through
// Notification.
#pragma once
#include "TPersistent.h"

#include <cstdint>
#include <vector>

enum TOperation
{
    opInsert,
    opRemove,
};

// The component's state: csDestroying while its destructor runs, csLoading while a form builds it.
enum TComponentStateFlag : unsigned
{
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
};
using TComponentState = unsigned;

class TComponent : public TPersistent
{
  public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    AnsiString ClassName() const override { return "TComponent"; }

    TComponent* GetOwner() const { return m_owner; }
    int GetComponentCount() const { return static_cast<int>(m_components.size()); }
    // The owned component at the index; null outside the list.
    TComponent* GetComponent(int index) const;
    int GetComponentIndex() const;

    AnsiString GetName() const { return m_name; }
    // Names are unique among an owner's components (compared without regard to ASCII case);
    // a clash raises EComponentError.
    void SetName(const AnsiString& name);
    // Pointer-sized, so a pointer fits.
    intptr_t GetTag() const { return m_tag; }
    void SetTag(intptr_t tag) { m_tag = tag; }

    TComponentState GetComponentState() const { return m_state; }

    // The owned component of that name (ASCII case ignored), or null.
    TComponent* FindComponent(const AnsiString& name) const;

    // Takes over or gives up ownership of a component.
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Destroys every owned component.
    void DestroyComponents();

    // Asks to hear (opRemove) when the component goes; both sides forget each other then.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

  protected:
    // Told of a component inserted into or removed from the owner, or of a component this one
    // asked to hear about being destroyed.
    virtual void Notification(TComponent* component, TOperation operation);
    // Marks the component and its owned components as being destroyed.
    void Destroying();
    void SetComponentState(TComponentState state) { m_state = state; }

  private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);

    TComponent* m_owner = nullptr;
    std::vector<TComponent*> m_components;
    std::vector<TComponent*> m_freeNotifies;
    AnsiString m_name;
    intptr_t m_tag = 0;
    TComponentState m_state = 0;
};
