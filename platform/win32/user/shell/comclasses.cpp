/*
 * Creates an object by comparing the class id with the one class known here, after clearing the
 * result and refusing aggregation.
 */
#include "shell/comclasses.h"

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    if (rclsid == CLSID_FileOpenDialog && (dwClsContext & CLSCTX_INPROC_SERVER))
        return win32::CreateFileOpenDialog(riid, ppv);
    return REGDB_E_CLASSNOTREG;
}
