// The components a component owns, ordered by address. The set deletes its members; each member
// is taken out before it is deleted, so one that leaves the set in its own destructor finds
// nothing left to remove and none is deleted twice.
#pragma once
#include <cstddef>
#include <set>

class GcComponent;

class GcComponentSet
{
  public:
    GcComponentSet() = default;
    GcComponentSet(const GcComponentSet&) = delete;
    GcComponentSet& operator=(const GcComponentSet&) = delete;
    ~GcComponentSet() { DeleteAll(); }

    void Insert(GcComponent* component) { m_members.insert(component); }
    bool Erase(GcComponent* component) { return m_members.erase(component) != 0; }
    bool Contains(GcComponent* component) const { return m_members.count(component) != 0; }
    size_t Size() const { return m_members.size(); }
    void DeleteAll();

  private:
    std::set<GcComponent*> m_members;
};
