// An enumerator over a list of items taken when the enumeration began.
#pragma once
#include "shell/refcounted.h"
#include "shell/shellfolder.h"

#include <atomic>
#include <string>
#include <vector>

namespace win32::shell
{

class EnumIdList final : public RefCounted<IEnumIDList>
{
  public:
    // Each entry holds the bytes of one item, without the list's terminator.
    explicit EnumIdList(std::vector<std::string> items);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT Next(ULONG celt, PITEMID_CHILD* rgelt, ULONG* pceltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumIDList** ppenum) override;

  private:
    ~EnumIdList() = default;

    std::vector<std::string> items_;
    size_t next_ = 0;
};

} // namespace win32::shell
