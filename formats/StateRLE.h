// Run-length reading state of one Targa file. A packet may run on past the end of a row; its
// pixels are expanded here and handed out to the rows that follow.
#pragma once
#include <memory>

class StateRLE
{
  public:
    // The largest packet: 128 pixels of at most 4 bytes.
    static constexpr int CarryCapacity = 128 * 4;

    // Allocated on first need, freed with the state.
    std::unique_ptr<unsigned char[]> carry;
    // Bytes the carry holds, and the next one to hand out.
    int count = 0;
    int position = 0;
};
