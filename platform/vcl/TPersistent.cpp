/*
 * Passes an assignment no class has overridden to the source's AssignTo, which throws
 * EConvertError naming both classes unless the source's class overrides it too.
 */
#include "TPersistent.h"

#include "EConvertError.h"

void TPersistent::Assign(TPersistent* source)
{
    if (source)
        source->AssignTo(this);
    else
        throw EConvertError("Cannot assign nil to a " + std::string(ClassName().c_str()));
}

void TPersistent::AssignTo(TPersistent* dest)
{
    const AnsiString source = ClassName();
    const AnsiString target = dest ? dest->ClassName() : AnsiString("nil");
    throw EConvertError(std::string("Cannot assign a ") + source.c_str() + " to a " + target.c_str());
}
