/*
 * Converts a bevel setting between an effect's parameters, a record in memory and the byte layout
 * on disk. FromEffect and then Format lead to the file; Parse and then ToEffect lead back. Parse
 * takes the numbers as they are, and they are brought into range only when ToEffect hands them to
 * an effect.
 */
#include "BevelRecord.h"

#include "FxHighlight.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// The ten integers fill bytes 0 to 39, the name 40 to 103 and the switches 104 and 105, which
// leaves 106 and 107 as padding.
const int kNameOffset = 40;
const int kEdgeOffset = 104;
const int kUserdefinedOffset = 105;

int32_t GetLe32(const unsigned char* p)
{
    // Each byte is widened to unsigned before the shift, since a top byte of 128 or more would not
    // fit a signed int. Four bytes of 255 give -1.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void PutLe32(unsigned char* p, int32_t value)
{
    const uint32_t v = uint32_t(value);
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)(v >> 8 & 0xFF);
    p[2] = (unsigned char)(v >> 16 & 0xFF);
    p[3] = (unsigned char)(v >> 24 & 0xFF);
}
} // namespace

BevelRecord BevelRecord::FromEffect(const FxHighlight& effect)
{
    BevelRecord record;
    record.Direction = effect.Direction;
    record.BevelW = effect.BevelW;
    record.Depth = effect.Depth;
    record.EnvLight = effect.EnvLight;
    record.Smooth = effect.Smooth;
    record.Glanz = effect.Glanz;
    record.Inclination = effect.Inclination;
    record.Metal = effect.Metal;
    record.Color = effect.Color;
    record.BevelNr = effect.BevelNr;
    std::memcpy(record.Name, effect.Name, kNameSize);
    record.Name[kNameSize - 1] = 0;
    record.Edge = effect.Edge;
    record.Userdefined = effect.Userdefined;
    return record;
}

void BevelRecord::ToEffect(FxHighlight& effect) const
{
    effect.Direction = Direction;
    effect.BevelW = BevelW;
    effect.Depth = Depth;
    effect.EnvLight = EnvLight;
    effect.Smooth = Smooth;
    effect.Glanz = Glanz;
    effect.Inclination = Inclination;
    effect.Metal = Metal;
    effect.Color = Color;
    effect.BevelNr = BevelNr;
    std::memcpy(effect.Name, Name, kNameSize);
    effect.Edge = Edge;
    effect.Userdefined = Userdefined;
    // Must come last, as it works on the values copied above.
    effect.ClampParams();
}

GString BevelRecord::GetName() const
{
    // The extra byte ends the text even when all 64 bytes of Name are in use.
    char text[kNameSize + 1] = {};
    std::memcpy(text, Name, kNameSize);
    return GString(text);
}

void BevelRecord::SetName(const GString& name)
{
    std::memset(Name, 0, kNameSize);
    // A name of 70 characters keeps 63, and the cleared last byte stays as its terminator.
    const int length = std::clamp(name.GetLength(), 0, kNameSize - 1);
    if (length > 0)
        std::memcpy(Name, name.GetData(), size_t(length));
}

BevelRecord BevelRecord::Parse(const unsigned char* bytes)
{
    BevelRecord record;
    // The order here is the file order, and Format must list the fields in the same one. Color, at
    // index 8, is read from byte 32.
    int* const fields[] = {&record.Direction, &record.BevelW, &record.Depth,       &record.EnvLight,
                           &record.Smooth,    &record.Glanz,  &record.Inclination, &record.Metal,
                           &record.Color,     &record.BevelNr};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = GetLe32(bytes + 4 * i);
    std::memcpy(record.Name, bytes + kNameOffset, kNameSize);
    record.Name[kNameSize - 1] = 0;
    record.Edge = bytes[kEdgeOffset] != 0;
    record.Userdefined = bytes[kUserdefinedOffset] != 0;
    return record;
}

void BevelRecord::Format(unsigned char* bytes) const
{
    // Clears the padding and the unused end of the name, which nothing below writes.
    std::memset(bytes, 0, kFileSize);
    const int fields[] = {Direction, BevelW,      Depth, EnvLight, Smooth,
                          Glanz,     Inclination, Metal, Color,    BevelNr};
    for (size_t i = 0; i < std::size(fields); ++i)
        PutLe32(bytes + 4 * i, fields[i]);
    // Up to the first NUL only: whatever followed it in memory stays out of the file.
    const GString name = GetName();
    const int length = std::min(name.GetLength(), kNameSize - 1);
    if (length > 0)
        std::memcpy(bytes + kNameOffset, name.GetData(), size_t(length));
    bytes[kEdgeOffset] = Edge ? 1 : 0;
    bytes[kUserdefinedOffset] = Userdefined ? 1 : 0;
}
