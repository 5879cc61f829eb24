// Raised when a skin's descriptor or image is missing or cannot be read. It carries one message
// naming the file, for the start-up to show before it ends.
#pragma once
#include "GEx.h"
#include "GString.h"

class GExSkinFile : public GEx
{
  public:
    GExSkinFile(const GString& message, const GString& fileName) : m_message(message), m_fileName(fileName) {}

    const GString& GetMessage() const { return m_message; }
    const GString& GetFileName() const { return m_fileName; }

  private:
    GString m_message;
    GString m_fileName;
};
