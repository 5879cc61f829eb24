// The program's ordered maps: the standard map with a virtual destructor, and a variant that
// owns its values.
#pragma once
#include <map>
#include <type_traits>

template <class K, class V> class GMap : public std::map<K, V>
{
  public:
    using std::map<K, V>::map;
    virtual ~GMap() = default;
};

// A map whose values are pointers that, when its owning flag is set, deletes every value when it
// is destroyed.
template <class K, class P> class GPtrOwnerMap : public GMap<K, P>
{
    static_assert(std::is_pointer_v<P>, "GPtrOwnerMap holds pointers");

  public:
    explicit GPtrOwnerMap(bool owning = true) : m_owning(owning) {}
    GPtrOwnerMap(const GPtrOwnerMap&) = delete;
    GPtrOwnerMap& operator=(const GPtrOwnerMap&) = delete;
    ~GPtrOwnerMap() override
    {
        if (m_owning)
            for (auto& entry : *this)
                delete entry.second;
    }

    bool IsOwning() const { return m_owning; }
    void SetOwning(bool owning) { m_owning = owning; }

  private:
    bool m_owning;
};
