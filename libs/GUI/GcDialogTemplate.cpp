#include "GcDialogTemplate.h"

#include "ExGcDialogTemplateError.h"
#include "RStr.h"

GcDialogTemplate::GcDialogTemplate(const GString& text)
{
    // Bytes above 127 pass through unchanged, whatever the declaration says.
    Parse(text.GetData());
    if (Error())
    {
        DebugTrace("Error while parsing dialog template.", __FILE__, __LINE__);
        throw ExGcDialogTemplateError(GString("Error while parsing dialog template: ") + ErrorDesc());
    }
}
