// The program's ordered sets: the standard set with a virtual destructor, and a variant that
// owns its elements.
#pragma once
#include <set>
#include <type_traits>

template <class T> class GSet : public std::set<T>
{
  public:
    using std::set<T>::set;
    virtual ~GSet() = default;
};

template <class P> class GPtrOwnerSet : public GSet<P>
{
    static_assert(std::is_pointer_v<P>, "GPtrOwnerSet holds pointers");

  public:
    explicit GPtrOwnerSet(bool owning = true) : m_owning(owning) {}
    GPtrOwnerSet(const GPtrOwnerSet&) = delete;
    GPtrOwnerSet& operator=(const GPtrOwnerSet&) = delete;
    ~GPtrOwnerSet() override
    {
        if (m_owning)
            for (P p : *this)
                delete p;
    }

    bool IsOwning() const { return m_owning; }
    void SetOwning(bool owning) { m_owning = owning; }

  private:
    bool m_owning;
};
