// Changes the process's current folder for a scope and restores it at the end.
#pragma once
#include "GFileName.h"

class GTmpCurDir
{
  public:
    GTmpCurDir();
    explicit GTmpCurDir(const GFileName& folder);
    ~GTmpCurDir();
    GTmpCurDir(const GTmpCurDir&) = delete;
    GTmpCurDir& operator=(const GTmpCurDir&) = delete;

  private:
    GFileName m_remembered;
};
