// The reference counting of the callback objects the bridge hands to the codec engine. The count
// starts at 0; the object that reaches 0 on a release deletes itself. Counts and the module's
// lock count change atomically.
#pragma once
#include "ICodecEngine.h"

#include <atomic>
#include <cstdint>

class RefCountedBase
{
  public:
    RefCountedBase();
    virtual ~RefCountedBase();
    RefCountedBase(const RefCountedBase&) = delete;
    RefCountedBase& operator=(const RefCountedBase&) = delete;

    // No interface beyond the object's own.
    HRESULT QueryInterface(const CodecId& iid, void** object);
    ULONG AddRef();
    ULONG Release();

  private:
    std::atomic<int32_t> m_count{0};
};
