// For setters that take over an object: the one held before is deleted, unless it is the same.
#pragma once

template <class T> void ReplaceOwned(T*& slot, T* value)
{
    if (value != slot)
        delete slot;
    slot = value;
}
