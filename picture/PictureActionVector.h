// A list of actions that owns them: clearing or destroying it deletes every action, first to
// last. The undo and redo lists of a modal session and the parts of a compound action are such
// lists. Reading gives the actions as plain pointers; an action leaves the list only through
// TakeFront or TakeBack, which hand it over.
#pragma once
#include "PictureAction.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

class PictureActionVector
{
    using Storage = std::vector<std::unique_ptr<PictureAction>>;

  public:
    // Walks the actions as PictureAction pointers.
    class const_iterator
    {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = PictureAction*;
        using difference_type = std::ptrdiff_t;
        using pointer = PictureAction* const*;
        using reference = PictureAction*;

        const_iterator() = default;
        explicit const_iterator(Storage::const_iterator at) : m_at(at) {}

        PictureAction* operator*() const { return m_at->get(); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

      private:
        Storage::const_iterator m_at;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    PictureActionVector() = default;
    PictureActionVector(const PictureActionVector&) = delete;
    PictureActionVector& operator=(const PictureActionVector&) = delete;
    ~PictureActionVector() { Clear(); }

    size_t size() const { return m_actions.size(); }
    bool empty() const { return m_actions.empty(); }
    PictureAction* operator[](size_t index) const { return m_actions[index].get(); }
    PictureAction* front() const { return m_actions.front().get(); }
    PictureAction* back() const { return m_actions.back().get(); }
    const_iterator begin() const { return const_iterator(m_actions.begin()); }
    const_iterator end() const { return const_iterator(m_actions.end()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // Room for that many actions, so that appending them cannot fail; throws as the standard
    // vector does.
    void reserve(size_t count) { m_actions.reserve(count); }
    // Appends the action, which the list then owns. Throws when there is no room; the action is
    // then deleted.
    void push_back(std::unique_ptr<PictureAction> action) { m_actions.push_back(std::move(action)); }
    // The first or the last action, out of the list and back to the caller; the list must not be
    // empty.
    std::unique_ptr<PictureAction> TakeFront();
    std::unique_ptr<PictureAction> TakeBack();

    // Deletes every action, first to last, and empties the list.
    void clear() { Clear(); }
    void Clear();

  private:
    Storage m_actions;
};

inline std::unique_ptr<PictureAction> PictureActionVector::TakeFront()
{
    std::unique_ptr<PictureAction> action = std::move(m_actions.front());
    m_actions.erase(m_actions.begin());
    return action;
}

inline std::unique_ptr<PictureAction> PictureActionVector::TakeBack()
{
    std::unique_ptr<PictureAction> action = std::move(m_actions.back());
    m_actions.pop_back();
    return action;
}

inline void PictureActionVector::Clear()
{
    // First to last, as the list was built; the vector's own clear leaves the order open.
    for (std::unique_ptr<PictureAction>& action : m_actions)
        action.reset();
    m_actions.clear();
}
