// Buttons of which at most one is down. The members own the group together: it destroys itself
// when its last member leaves; destroying it first detaches the members.
#pragma once
#include "GcButtonVector.h"

class GcButton;

class GcButtonGroup
{
  public:
    GcButtonGroup() = default;
    GcButtonGroup(const GcButtonGroup&) = delete;
    GcButtonGroup& operator=(const GcButtonGroup&) = delete;
    ~GcButtonGroup();

    // Every member but `button` goes to the normal state.
    void ReleaseOthers(GcButton* button);
    const GcButtonVector& GetMembers() const { return m_members; }

  private:
    friend class GcButton;
    // Called by the button alone; a button that is already a member is not added twice.
    void Join(GcButton* button);
    // Deletes the group when the last member leaves.
    void Leave(GcButton* button);

    GcButtonVector m_members;
};
