// A module file's version block, read once and queried by name in the block's first translation.
#pragma once
#include "afxwin.h"

#include <vector>

namespace cptlib
{
class CEasyVersionRes
{
  public:
    CEasyVersionRes() = default;
    virtual ~CEasyVersionRes() = default;
    CEasyVersionRes(const CEasyVersionRes&) = delete;
    CEasyVersionRes& operator=(const CEasyVersionRes&) = delete;

    bool Load(LPCSTR file);
    // Language in the high half, code page in the low half; 0 without a block or translation.
    DWORD GetTranslation();
    // The value inside the block (valid while it is loaded), or null.
    LPCSTR GetString(LPCSTR name);

  private:
    std::vector<BYTE> m_block;
    DWORD m_translation = 0;
};
} // namespace cptlib
