/*
 * Asks the base to treat a missing file as empty.
 */
#include "GSkinDescriptor.h"

GSkinDescriptor::GSkinDescriptor(const GString& fileName) : PathAccessXmlDoc(fileName, MissingFile::Empty) {}

GSkinDescriptor::~GSkinDescriptor() = default;
