// Raised when a template dialog cannot be built: its template is missing or unreadable, or the
// component tree it describes cannot be made.
#pragma once
#include "GEx.h"
#include "GString.h"

class ExGcDialogTemplateError : public GEx
{
  public:
    explicit ExGcDialogTemplateError(const GString& message) : m_message(message) {}

    const GString& GetMessage() const { return m_message; }

  private:
    GString m_message;
};
