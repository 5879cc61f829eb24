// The data object of a drag: one global memory block per offered format. The blocks stay their
// givers'; every GetData hands out a new copy, which the receiver releases.
#pragma once
#include "windows.h"

#include <atomic>

class GDataObjectWrapper final : public IDataObject
{
  public:
    // Copies the two arrays (not the blocks); null when no memory is left.
    static GDataObjectWrapper* Create(const FORMATETC* formats, const STGMEDIUM* media, int count);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT QueryGetData(FORMATETC* pformatetc) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    HRESULT DUnadvise(DWORD dwConnection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

  private:
    GDataObjectWrapper(FORMATETC* formats, STGMEDIUM* media, int count);
    ~GDataObjectWrapper();
    // The first entry sharing a medium type with the request, of its format and aspect; -1.
    int Find(const FORMATETC& request) const;

    std::atomic<ULONG> m_refs{1};
    FORMATETC* m_formats;
    STGMEDIUM* m_media;
    int m_count;
};
