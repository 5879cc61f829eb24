// The program's sequence containers: the standard vector with a virtual destructor, so that
// named subclasses can be deleted through the template type, and an owning variant.
#pragma once
#include <type_traits>
#include <vector>

template <class T> class GVector : public std::vector<T>
{
  public:
    using std::vector<T>::vector;
    virtual ~GVector() = default;
};

// A vector of pointers that, when its owning flag is set, deletes every non-null element when
// it is destroyed.
template <class P> class GPtrOwnerVector : public GVector<P>
{
    static_assert(std::is_pointer_v<P>, "GPtrOwnerVector holds pointers");

  public:
    explicit GPtrOwnerVector(bool owning = true) : m_owning(owning) {}
    GPtrOwnerVector(const GPtrOwnerVector&) = delete;
    GPtrOwnerVector& operator=(const GPtrOwnerVector&) = delete;
    ~GPtrOwnerVector() override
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
