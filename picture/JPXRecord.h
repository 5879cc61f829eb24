// What a picture keeps of the JPX information of the file it was loaded from: the file's name. The
// loader service fills it in with the information itself; the picture only holds and deletes it.
#pragma once
#include "GFileName.h"

class JPXRecord
{
  public:
    explicit JPXRecord(const GFileName& fileName) : m_fileName(fileName) {}
    JPXRecord(const JPXRecord&) = delete;
    JPXRecord& operator=(const JPXRecord&) = delete;
    virtual ~JPXRecord() = default;

    // The picture file the information belongs to.
    const GFileName& GetFileName() const { return m_fileName; }

  private:
    GFileName m_fileName;
};
