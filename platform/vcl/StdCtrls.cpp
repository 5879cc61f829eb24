#include "StdCtrls.h"

TModalResultHook& ParentFormModalResultHook()
{
    static TModalResultHook hook;
    return hook;
}
