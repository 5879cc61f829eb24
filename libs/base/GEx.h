// Exceptions of the base library. They carry no data: the thrower's caller knows what it tried.
#pragma once

class GEx
{
  public:
    virtual ~GEx() = default;
};

// The heap or the memory service could not supply a block.
class GExNoMemory : public GEx
{
};

// A file stream could not be opened.
class GExFileStreamError : public GEx
{
};

// A named shared-memory block could not be opened or created.
class GExSharedMemory : public GEx
{
};
