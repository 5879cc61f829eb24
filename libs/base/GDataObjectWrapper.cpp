/*
 * Serves a fixed list of format and medium pairs to OLE. Create copies both arrays into an object
 * that starts with one reference; GetData and QueryGetData look a request up through Find, and the
 * last Release deletes the object with its arrays. The global memory blocks are not freed here, so
 * they must stay valid for as long as a receiver may ask for data.
 */
#include "GDataObjectWrapper.h"

#include "CEnumFormatEtc.h"
#include "GClipboardFormat.h"

#include <new>

GDataObjectWrapper* GDataObjectWrapper::Create(const FORMATETC* formats, const STGMEDIUM* media, int count)
{
    if (count < 0 || (count > 0 && (!formats || !media)))
        return nullptr;
    const size_t n = size_t(count);
    auto* f = new (std::nothrow) FORMATETC[n ? n : 1];
    auto* m = new (std::nothrow) STGMEDIUM[n ? n : 1];
    auto* object = f && m ? new (std::nothrow) GDataObjectWrapper(f, m, count) : nullptr;
    // The object owns the arrays once it is constructed. On this path it was not, so they are
    // freed here; delete[] accepts the null of a failed allocation.
    if (!object)
    {
        delete[] f;
        delete[] m;
        return nullptr;
    }
    for (size_t i = 0; i < n; ++i)
    {
        f[i] = formats[i];
        m[i] = media[i];
    }
    return object;
}

GDataObjectWrapper::GDataObjectWrapper(FORMATETC* formats, STGMEDIUM* media, int count)
    : m_formats(formats), m_media(media), m_count(count)
{
}

GDataObjectWrapper::~GDataObjectWrapper()
{
    delete[] m_formats;
    delete[] m_media;
}

HRESULT GDataObjectWrapper::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject)
    {
        *ppvObject = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG GDataObjectWrapper::AddRef()
{
    return ++m_refs;
}

ULONG GDataObjectWrapper::Release()
{
    // Kept in a local because m_refs must not be read after the object has deleted itself.
    const ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

int GDataObjectWrapper::Find(const FORMATETC& request) const
{
    for (int i = 0; i < m_count; ++i)
    {
        // tymed is a bit mask, so one shared bit is enough, while format and aspect must be equal.
        // The request's lindex and ptd are not compared.
        if ((m_formats[i].tymed & request.tymed) != 0 && m_formats[i].cfFormat == request.cfFormat &&
            m_formats[i].dwAspect == request.dwAspect)
            return i;
    }
    return -1;
}

HRESULT GDataObjectWrapper::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    if (!pformatetcIn || !pmedium)
        return E_INVALIDARG;
    const int i = Find(*pformatetcIn);
    if (i < 0)
        return DV_E_FORMATETC;
    pmedium->tymed = m_formats[i].tymed;
    // With no release object named, the receiver's ReleaseStgMedium frees the copy itself. The
    // handle is cleared before copying, so a failed call leaves no stale value in it.
    pmedium->pUnkForRelease = nullptr;
    pmedium->hGlobal = nullptr;
    if (m_formats[i].tymed != TYMED_HGLOBAL)
        return DV_E_FORMATETC;
    pmedium->hGlobal = DuplicateGlobal(m_media[i].hGlobal);
    return pmedium->hGlobal ? S_OK : E_OUTOFMEMORY;
}

HRESULT GDataObjectWrapper::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return DV_E_FORMATETC;
}

HRESULT GDataObjectWrapper::QueryGetData(FORMATETC* pformatetc)
{
    if (!pformatetc)
        return E_INVALIDARG;
    return Find(*pformatetc) >= 0 ? S_OK : DV_E_FORMATETC;
}

HRESULT GDataObjectWrapper::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut)
{
    if (pformatetcOut)
        pformatetcOut->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT GDataObjectWrapper::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT GDataObjectWrapper::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc)
{
    // Only formats that can be fetched are listed. SetData takes nothing, so the other direction
    // has no list to give.
    if (dwDirection == DATADIR_GET)
        return CreateFormatEnumerator(UINT(m_count), m_formats, ppenumFormatEtc);
    return E_NOTIMPL;
}

HRESULT GDataObjectWrapper::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT GDataObjectWrapper::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT GDataObjectWrapper::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}
