// For setters that take over an object: the one held before is deleted, unless it is the same.
#pragma once
#include <memory>

template <class T> void ReplaceOwned(T*& slot, T* value)
{
    if (value != slot)
        delete slot;
    slot = value;
}

template <class T> void ReplaceOwned(std::unique_ptr<T>& slot, T* value)
{
    if (value != slot.get())
        slot.reset(value);
}
