/*
 * Answers class queries by following two chains of CRuntimeClass records: the base getters upward
 * for IsDerivedFrom, and the module's list for FromName. AFX_CLASSINIT objects fill that list
 * during static initialisation.
 */
#include "CObject.h"

#include "AfxModuleState.h"
#include "CMemoryException.h"

#include <cstring>
#include <new>

// The root record: it has no base getter, which ends every upward walk that reaches it, and no
// create function.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr,
                                       nullptr};
static AFX_CLASSINIT _init_CObject(&CObject::classCObject);

CRuntimeClass* PASCAL CObject::GetThisClass()
{
    return &CObject::classCObject;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &CObject::classCObject;
}

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const
{
    // 0xFFFF is the schema that marks a class as not serialisable; the IMPLEMENT macros of the
    // library give it.
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

CObject* CRuntimeClass::CreateObject()
{
    if (!m_pfnCreateObject)
        return nullptr;
    // Only bad_alloc is translated; any other exception from the constructor passes through.
    try
    {
        return m_pfnCreateObject();
    }
    catch (const std::bad_alloc&)
    {
        AfxThrowMemoryException();
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (!pBaseClass)
        return FALSE;
    // The walk starts at the class itself, so a class counts as derived from itself. For CMenu
    // asked about CObject, the first step compares CMenu, the second matches CObject.
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    for (CRuntimeClass* c = AfxGetFirstRuntimeClass(); c; c = c->m_pNextClass)
        if (std::strcmp(c->m_lpszClassName, lpszClassName) == 0)
            return c;
    return nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    afx::ModuleState().AddClass(pNewClass);
}

CRuntimeClass* AfxGetFirstRuntimeClass()
{
    return afx::ModuleState().firstClass;
}
