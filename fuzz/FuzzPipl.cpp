// A libFuzzer target for the filter plug-ins' descriptions: each input is read as a PiPL resource,
// and as a resource section holding a PIMI resource whose place the first bytes choose. The
// input sits in a block of exactly its size, so any read past it is the sanitizer's finding.
//
// Beyond what the sanitizers catch, findings are: an entry name or a text longer than the bytes
// it came from.
#include "FuzzSupport.h"
#include "PiPLReader.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);

    PiPLReader::Description pipl;
    PiPLReader::ReadPiPL(bytes.get(), size, pipl);
    if (pipl.entryName.size() >= size + 1 || size_t(pipl.info.name.GetLength()) > 255 ||
        size_t(pipl.info.category.GetLength()) > 255)
        fuzz::Finding("a PiPL text longer than its resource");
    PiPLReader::IsUsable(pipl);

    if (size >= 3)
    {
        const size_t offset = data[0] % size;
        const size_t length = data[1] % (size - offset + 1);
        PiPLReader::Description pimi;
        if (PiPLReader::ReadPIMI(bytes.get(), size, offset, length, data[2], pimi) &&
            size_t(pimi.info.name.GetLength()) > size)
            fuzz::Finding("a PIMI name longer than its section");
    }
    return 0;
}
