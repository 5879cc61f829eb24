// The JPX information of one picture file: the changes, kept beside the file, that the codec
// bridge applies when the picture is shown. A loaded picture keeps the record of its file.
#pragma once
#include "GFileName.h"

class JPX
{
  public:
    explicit JPX(const GFileName& fileName);
    JPX(const JPX&) = delete;
    JPX& operator=(const JPX&) = delete;
    virtual ~JPX();

    // The picture file the information belongs to.
    const GFileName& GetFileName() const { return m_fileName; }

  private:
    GFileName m_fileName;
};
