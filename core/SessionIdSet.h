// A set of command or control ids, written as single ids and inclusive ranges, for the fixed
// filter tables of the sessions.
#pragma once
#include <bitset>
#include <initializer_list>

namespace BV
{

class SessionIdSet
{
  public:
    // One entry: first .. last, both included (last = first for a single id).
    struct Range
    {
        Range(int id) : first(id), last(id) {}
        Range(int from, int to) : first(from), last(to) {}
        int first;
        int last;
    };

    SessionIdSet(std::initializer_list<Range> ranges)
    {
        for (const Range& range : ranges)
            for (int id = range.first; id <= range.last; ++id)
                m_ids.set(static_cast<unsigned char>(id));
    }

    bool Contains(unsigned char id) const { return m_ids.test(id); }
    SessionIdSet& operator|=(const SessionIdSet& other)
    {
        m_ids |= other.m_ids;
        return *this;
    }
    SessionIdSet operator|(const SessionIdSet& other) const
    {
        SessionIdSet result(*this);
        result |= other;
        return result;
    }

  private:
    std::bitset<256> m_ids;
};

} // namespace BV
