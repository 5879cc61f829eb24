// The reference count behind a COM interface the shell hands out: the object goes at its last Release.
#pragma once
#include "windows.h"

#include <atomic>

namespace win32::shell
{

// Implements AddRef and Release of Interface; the object starts with the one reference its maker holds.
template <class Interface> class RefCounted : public Interface
{
  public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

  protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

  private:
    std::atomic<ULONG> refs_{1};
};

} // namespace win32::shell
