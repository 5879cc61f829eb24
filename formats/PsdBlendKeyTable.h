// The blend modes of Photoshop layers as mix operations of the layer model, both ways. Modes the
// layer model lacks read as "Normal"; mix operations Photoshop lacks are written as "norm".
#pragma once
#include <cstdint>

class PsdBlendKeyTable
{
  public:
    // The mix operation of a four-character blend key; 0 for a key not in the table.
    static uint32_t MixOpFromKey(const char key[4]);
    // The four characters (no terminator needed) written for a mix operation's low byte.
    static const char* KeyForMixOp(uint32_t mixOperation);
};
