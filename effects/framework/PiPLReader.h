// Reads a filter plug-in's description from the bytes of its PiPL or PIMI resource, before any of
// the plug-in's code is loaded. Every read is bounded by the resource (the PIMI name by the
// resource section that holds it); what does not fit is dropped.
#pragma once
#include "PSPluginInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

class PiPLReader
{
  public:
    // A description with the name of the entry point still to be found in the module.
    struct Description
    {
        PSPluginInfo info;
        std::string entryName;
    };

    // One PiPL resource of size bytes. False when it describes another kind than a filter (the
    // description is then to be dropped); the description may still lack what a filter needs.
    static bool ReadPiPL(const uint8_t* data, size_t size, Description& out);
    // One PIMI resource: its data lies at offset, size bytes long, inside the resource section of
    // sectionSize bytes; id is the resource's number. The name follows the data in the section.
    static bool ReadPIMI(const uint8_t* section, size_t sectionSize, size_t offset, size_t size, unsigned id,
                         Description& out);
    // True when the description names a filter the program can run: an entry point, a name and
    // RGB support.
    static bool IsUsable(const Description& description);
};
