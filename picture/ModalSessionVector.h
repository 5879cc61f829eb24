// A picture's stack of modal sessions, bottom first; the last element is the top session. The
// stack owns its sessions: clearing or destroying it deletes them, top first. Reading gives the
// sessions as plain pointers; a session leaves the stack only through TakeBack or Take, which
// hand it over.
#pragma once
#include "ModalSession.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

class ModalSessionVector
{
    using Storage = std::vector<std::unique_ptr<ModalSession>>;

  public:
    // Walks the sessions as ModalSession pointers.
    class const_iterator
    {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = ModalSession*;
        using difference_type = std::ptrdiff_t;
        using pointer = ModalSession* const*;
        using reference = ModalSession*;

        const_iterator() = default;
        explicit const_iterator(Storage::const_iterator at) : m_at(at) {}

        ModalSession* operator*() const { return m_at->get(); }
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

    ModalSessionVector() = default;
    ModalSessionVector(const ModalSessionVector&) = delete;
    ModalSessionVector& operator=(const ModalSessionVector&) = delete;
    ~ModalSessionVector() { Clear(); }

    size_t size() const { return m_sessions.size(); }
    bool empty() const { return m_sessions.empty(); }
    ModalSession* operator[](size_t index) const { return m_sessions[index].get(); }
    ModalSession* back() const { return m_sessions.back().get(); }
    const_iterator begin() const { return const_iterator(m_sessions.begin()); }
    const_iterator end() const { return const_iterator(m_sessions.end()); }

    // Puts the session on top; the stack then owns it. Throws when there is no room; the session
    // is then deleted.
    void push_back(std::unique_ptr<ModalSession> session) { m_sessions.push_back(std::move(session)); }
    // The top session, off the stack and back to the caller; the stack must not be empty.
    std::unique_ptr<ModalSession> TakeBack();
    // The given session, which must be on the stack, off it and back to the caller.
    std::unique_ptr<ModalSession> Take(ModalSession* session);

    // Deletes every session, top first, and empties the stack.
    void Clear();

  private:
    Storage m_sessions;
};

inline std::unique_ptr<ModalSession> ModalSessionVector::TakeBack()
{
    std::unique_ptr<ModalSession> session = std::move(m_sessions.back());
    m_sessions.pop_back();
    return session;
}

inline std::unique_ptr<ModalSession> ModalSessionVector::Take(ModalSession* session)
{
    const auto at =
        std::find_if(m_sessions.begin(), m_sessions.end(),
                     [session](const std::unique_ptr<ModalSession>& held) { return held.get() == session; });
    std::unique_ptr<ModalSession> taken = std::move(*at);
    m_sessions.erase(at);
    return taken;
}

inline void ModalSessionVector::Clear()
{
    // Top first, as the sessions would be popped.
    while (!m_sessions.empty())
        TakeBack();
}
