// A parsed dialog template: the XML document of a template text.
#pragma once
#include "GString.h"

#include <tinyxml.h>

class GcDialogTemplate : public TiXmlDocument
{
  public:
    // Raises ExGcDialogTemplateError when the text is empty or not well-formed.
    explicit GcDialogTemplate(const GString& text);
};
