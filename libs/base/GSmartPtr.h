// Exactly one owned object (or none); destruction deletes it through its virtual destructor.
#pragma once
#include <utility>

template <class T> class GSmartPtr
{
  public:
    explicit GSmartPtr(T* p = nullptr) : m_p(p) {}
    GSmartPtr(const GSmartPtr&) = delete;
    GSmartPtr& operator=(const GSmartPtr&) = delete;
    GSmartPtr(GSmartPtr&& other) noexcept : m_p(other.Release()) {}
    GSmartPtr& operator=(GSmartPtr&& other) noexcept
    {
        if (this != &other)
            Set(other.Release());
        return *this;
    }
    ~GSmartPtr() { delete m_p; }

    T* Get() const { return m_p; }
    // Takes the new object and deletes the one held before (unless it is the same).
    void Set(T* p)
    {
        if (p != m_p)
        {
            T* old = std::exchange(m_p, p);
            delete old;
        }
    }
    GSmartPtr& operator=(T* p)
    {
        Set(p);
        return *this;
    }
    // Gives the object up without deleting it.
    T* Release() { return std::exchange(m_p, nullptr); }

    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

  private:
    T* m_p;
};
