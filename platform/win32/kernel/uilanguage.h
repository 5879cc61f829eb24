// The user's interface language, read from the locale environment (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG, in that order of precedence), and the built-in module "mlang.dll" whose LcidToRfc1766W
// turns a language identifier into its RFC 1766 name ("de-ch").
#pragma once
#include "wintypes.h"

typedef WORD LANGID;

#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif
#define LOCALE_CUSTOM_UNSPECIFIED 0x1000u

// The language of "de_CH.UTF-8" is 0x0807; a language without a country ("de") gives the
// language's neutral identifier (0x0007); the "C" and "POSIX" locales and an empty environment
// give English (United States), 0x0409; a language this table does not know gives
// LOCALE_CUSTOM_UNSPECIFIED.
LANGID GetUserDefaultUILanguage();

namespace win32
{
// The identifier of a locale name in the environment's forms ("de_CH.UTF-8@euro", "de-ch", "de").
LANGID LanguageIdFromLocaleName(const char* name);
// What mlang.dll exports: the lower-case RFC 1766 name of the identifier into nChar characters;
// E_INVALIDARG for an identifier without a name or a buffer too small.
HRESULT WINAPI LcidToRfc1766W(DWORD Locale, LPWSTR pszRfc1766, int nChar);
// The kernel's entries among the built-in modules' exports.
void RegisterKernelExports();
} // namespace win32
