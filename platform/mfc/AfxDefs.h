// The small names every MFC source expects: handler markers, checks, text types and positions.
#pragma once
#include "dialogs/colorfontdialogs.h"
#include "windows.h"

#include <cassert>

#define afx_msg
#define AFXAPI
#define AFX_CDECL
#ifndef PASCAL
#define PASCAL
#endif
#define AFX_STATIC static

// Checks of the library's callers. A failed ASSERT stops a debug build; VERIFY evaluates its
// expression in every build.
#define ASSERT(f) assert(f)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(p) ((void)0)
#define TRACE(...) ((void)0)

typedef int* LPINT;
typedef BOOL* LPBOOL;
#ifndef ICON_SMALL
#define ICON_SMALL 0
#define ICON_BIG 1
#endif

typedef char TCHAR;
typedef const char* LPCTSTR;
typedef char* LPTSTR;
#ifndef _T
#define _T(x) x
#endif

// An opaque place in a list or a map; null before the first and after the last.
struct __POSITION
{
};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)(intptr_t)-1)
