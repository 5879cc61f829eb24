/*
 * Answers OLE's questions during a drag: whether to go on, drop or cancel, and which cursors to
 * show. The object starts with one reference for its creator and deletes itself when the last one
 * is released.
 */
#include "GDropSourceWrapper.h"

HRESULT GDropSourceWrapper::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropSource)
    {
        *ppvObject = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG GDropSourceWrapper::AddRef()
{
    return ++m_refs;
}

ULONG GDropSourceWrapper::Release()
{
    const ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

HRESULT GDropSourceWrapper::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState)
{
    // Tested before the button, so Escape cancels even when the button is up in the same call.
    if (fEscapePressed)
        return DRAGDROP_S_CANCEL;
    if (grfKeyState & MK_LBUTTON)
        return S_OK;
    return DRAGDROP_S_DROP;
}

HRESULT GDropSourceWrapper::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}
