// What the news centre calls back into the program for.
#pragma once

class GcNFCListener
{
  public:
    virtual ~GcNFCListener() = default;
    // Opens the help of the news items.
    virtual void ShowHelp() = 0;
};
