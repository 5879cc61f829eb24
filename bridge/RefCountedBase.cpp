/*
 * Adds one to the module's count for the object's life and one for each reference, and takes both
 * back in the same way.
 */
#include "RefCountedBase.h"

#include "ModuleLockCount.h"

RefCountedBase::RefCountedBase()
{
    ModuleLockCount::Raise();
}

RefCountedBase::~RefCountedBase()
{
    ModuleLockCount::Lower();
}

HRESULT RefCountedBase::QueryInterface(const CodecId&, void** object)
{
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

ULONG RefCountedBase::AddRef()
{
    ModuleLockCount::Raise();
    return ULONG(m_count.fetch_add(1) + 1);
}

ULONG RefCountedBase::Release()
{
    ModuleLockCount::Lower();
    // Kept in a local, as the object may be gone by the return.
    const int32_t count = m_count.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return ULONG(count);
}
