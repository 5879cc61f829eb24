// Raised when an XML document read by path cannot be loaded or parsed. The reason has gone to the
// trace hook as well; it rides along for callers that say it to the user, as the start-up does of a
// skin file.
#pragma once
#include "GEx.h"
#include "GString.h"

class ExPathAccessXmlDoc : public GEx
{
  public:
    ExPathAccessXmlDoc() = default;
    explicit ExPathAccessXmlDoc(const GString& reason) : m_reason(reason) {}

    // Why the document was not read, a sentence naming the file such as
    // "/x/Main.skin" is a named pipe, not a regular file; may be empty.
    const GString& GetReason() const { return m_reason; }

  private:
    GString m_reason;
};
