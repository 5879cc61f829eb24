// The library's only exports.
#include "BridgeObject.h"

#include <new>

#define BRIDGE_EXPORT __attribute__((visibility("default")))

extern "C"
{

    BRIDGE_EXPORT bool InstantiateBridge(IBridge** bridge)
    {
        if (!bridge)
            return false;
        *bridge = new (std::nothrow) BridgeObject;
        // When memory runs out, *bridge is set to null and the answer is false.
        return *bridge != nullptr;
    }

    BRIDGE_EXPORT bool DeleteBridge(IBridge* bridge)
    {
        // Deleting null does nothing, so null also answers true.
        delete bridge;
        return true;
    }
}
