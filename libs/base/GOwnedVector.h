// A vector that owns the objects it holds through std::unique_ptr: clearing or destroying it
// deletes them, first to last (or last to first, when the holder asks for it). Reading gives the
// objects as plain pointers; an object leaves the vector only through one of the Take calls,
// which hand it over to the caller.
#pragma once
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

template <class T, bool kDeleteLastFirst = false> class GOwnedVector
{
    using Storage = std::vector<std::unique_ptr<T>>;

  public:
    // Walks the objects as plain pointers.
    class const_iterator
    {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        const_iterator() = default;
        explicit const_iterator(typename Storage::const_iterator at) : m_at(at) {}

        T* operator*() const { return m_at->get(); }
        T* operator->() const { return m_at->get(); }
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
        typename Storage::const_iterator m_at;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    GOwnedVector() = default;
    GOwnedVector(const GOwnedVector&) = delete;
    GOwnedVector& operator=(const GOwnedVector&) = delete;
    ~GOwnedVector() { Clear(); }

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T* operator[](size_t index) const { return m_items[index].get(); }
    T* front() const { return m_items.front().get(); }
    T* back() const { return m_items.back().get(); }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // Room for that many objects, so that adding them cannot fail; throws as the standard vector
    // does.
    void reserve(size_t count) { m_items.reserve(count); }
    void swap(GOwnedVector& other) { m_items.swap(other.m_items); }
    // Adds the object, which the vector then owns. Throws when there is no room; the object is
    // then deleted.
    void push_back(std::unique_ptr<T> item) { m_items.push_back(std::move(item)); }
    void Insert(size_t index, std::unique_ptr<T> item)
    {
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    }

    // The first, the last, the one at the index or the given one (which must be held), out of the
    // vector and back to the caller; the vector must hold it.
    std::unique_ptr<T> TakeFront() { return Take(size_t(0)); }
    std::unique_ptr<T> TakeBack()
    {
        std::unique_ptr<T> item = std::move(m_items.back());
        m_items.pop_back();
        return item;
    }
    std::unique_ptr<T> Take(size_t index)
    {
        std::unique_ptr<T> item = std::move(m_items[index]);
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        return item;
    }
    std::unique_ptr<T> Take(const T* item)
    {
        const auto at = std::find_if(m_items.begin(), m_items.end(),
                                     [item](const std::unique_ptr<T>& held) { return held.get() == item; });
        return Take(static_cast<size_t>(at - m_items.begin()));
    }

    // Deletes every object in the vector's order and empties it; the standard vector's own clear
    // leaves the order open.
    void Clear()
    {
        if constexpr (kDeleteLastFirst)
            while (!m_items.empty())
                TakeBack();
        else
        {
            for (std::unique_ptr<T>& item : m_items)
                item.reset();
            m_items.clear();
        }
    }
    void clear() { Clear(); }

  private:
    Storage m_items;
};
