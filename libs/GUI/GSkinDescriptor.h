// The XML descriptor of a skin (".skin"), read by path. A missing file gives an empty descriptor
// whose reads all return their defaults, so a skin that is not installed falls back to built-in
// values; a file that exists but cannot be read or parsed still raises ExPathAccessXmlDoc.
#pragma once
#include "PathAccessXmlDoc.h"

class GSkinDescriptor : public PathAccessXmlDoc
{
  public:
    explicit GSkinDescriptor(const GString& fileName);
    ~GSkinDescriptor() override;
};
