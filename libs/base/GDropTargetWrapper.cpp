/*
 * Receives OLE's drag callbacks for a window and passes the dropped block to one handler.
 * DragEnter chooses and stores that handler; DragOver and Drop rely on the choice, so an effect is
 * offered only when one was found. These three read the effects the source allows from the effect
 * argument and write their answer back into it.
 */
#include "GDropTargetWrapper.h"

#include "GClipboardFormat.h"
#include "GDropTarget.h"
#include "GDropTargetTypeHandler.h"

GDropTargetWrapper::GDropTargetWrapper(GDropTarget* target) : m_target(target) {}

HRESULT GDropTargetWrapper::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget)
    {
        *ppvObject = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG GDropTargetWrapper::AddRef()
{
    return ++m_refs;
}

ULONG GDropTargetWrapper::Release()
{
    const ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

DWORD GDropTargetWrapper::GetDropEffect(DWORD keyState, DWORD allowed)
{
    DWORD effect = DROPEFFECT_NONE;
    // Control is tested first and wins when Shift is held as well.
    if (keyState & MK_CONTROL)
        effect = allowed & DROPEFFECT_COPY;
    else if (keyState & MK_SHIFT)
        effect = allowed & DROPEFFECT_MOVE;
    // With Control held and only move allowed, the mask above gives 0, so the choice falls through
    // to the order below and yields move.
    if (effect != DROPEFFECT_NONE)
        return effect;
    if (allowed & DROPEFFECT_MOVE)
        return DROPEFFECT_MOVE;
    if (allowed & DROPEFFECT_COPY)
        return DROPEFFECT_COPY;
    return DROPEFFECT_NONE;
}

HRESULT GDropTargetWrapper::DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL, DWORD* pdwEffect)
{
    // Drops the choice of an earlier drag, so data without a matching format ends up with no
    // handler.
    m_handler = nullptr;
    if (pDataObj && m_target)
    {
        for (GDropTargetTypeHandler* handler : m_target->GetHandlers())
        {
            FORMATETC format = MakeFormatEtc(handler->GetFormat());
            if (pDataObj->QueryGetData(&format) == S_OK)
            {
                m_handler = handler;
                break;
            }
        }
    }
    // A refusal is told through the effect; the call itself still succeeds.
    if (pdwEffect)
        *pdwEffect = m_handler ? GetDropEffect(grfKeyState, *pdwEffect) : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT GDropTargetWrapper::DragOver(DWORD grfKeyState, POINTL, DWORD* pdwEffect)
{
    if (pdwEffect)
        *pdwEffect = m_handler ? GetDropEffect(grfKeyState, *pdwEffect) : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT GDropTargetWrapper::DragLeave()
{
    return S_OK;
}

HRESULT GDropTargetWrapper::Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    if (!m_handler)
    {
        if (pdwEffect)
            *pdwEffect = DROPEFFECT_NONE;
        return S_OK;
    }
    FORMATETC format = MakeFormatEtc(m_handler->GetFormat());
    STGMEDIUM medium{};
    bool taken = false;
    if (pDataObj && pDataObj->QueryGetData(&format) == S_OK && pDataObj->GetData(&format, &medium) == S_OK)
    {
        if (void* bytes = GlobalLock(medium.hGlobal))
        {
            // The bytes are valid only while the block is locked, and the medium is released right
            // afterwards, so a handler must copy what it wants to keep.
            taken = m_handler->Drop(bytes, GlobalSize(medium.hGlobal), &pt);
            GlobalUnlock(medium.hGlobal);
        }
        // GetData succeeded, so the medium belongs to this call and is released even when the lock
        // failed or the handler declined.
        ReleaseStgMedium(&medium);
    }
    // Data that could not be had or used is reported as no drop: a moving source would otherwise
    // delete its original.
    if (pdwEffect)
        *pdwEffect = taken ? GetDropEffect(grfKeyState, *pdwEffect) : DROPEFFECT_NONE;
    return S_OK;
}
