// The format enumerator handed out by data objects: its own copy of the descriptions and a
// position in them.
#pragma once
#include "windows.h"

#include <atomic>

class CEnumFormatEtc final : public IEnumFORMATETC
{
  public:
    // Copies the descriptions (their target devices are not carried: the copy cannot own them).
    // Throws std::bad_alloc when no memory is left.
    CEnumFormatEtc(const FORMATETC* descriptions, int count);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** ppenum) override;

  private:
    ~CEnumFormatEtc();

    std::atomic<ULONG> m_refs{1};
    int m_position = 0;
    int m_count = 0;
    FORMATETC* m_descriptions = nullptr;
};

// A new enumerator over the descriptions, reference count 1: E_INVALIDARG for a count of 0 or a
// missing pointer, E_OUTOFMEMORY when it cannot be made.
HRESULT CreateFormatEnumerator(UINT count, FORMATETC* descriptions, IEnumFORMATETC** out);
