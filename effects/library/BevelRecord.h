// One named bevel setting as the settings file stores it: the effect's ten integers, its name and
// two switches in a fixed little-endian layout.
#pragma once
#include "GString.h"

class FxHighlight;

struct BevelRecord
{
    // The bytes of a record that carry data; the file pads each record to kFileSize.
    static constexpr int kDataSize = 106;
    static constexpr int kFileSize = 108;
    static constexpr int kNameSize = 64;

    int Direction = 0;
    int BevelW = 10;
    int Depth = 75;
    int EnvLight = 50;
    int Smooth = 100;
    int Glanz = 100;
    int Inclination = 0;
    int Metal = 0;
    int Color = 0xFFFFFF;
    int BevelNr = 0;
    // NUL-terminated and NUL-padded.
    char Name[kNameSize] = {};
    bool Edge = true;
    // Saved by the user, who may delete it.
    bool Userdefined = true;

    static BevelRecord FromEffect(const FxHighlight& effect);
    // Every parameter, kept to the effect's ranges: the record may come from any file.
    void ToEffect(FxHighlight& effect) const;
    // The text up to the first NUL.
    GString GetName() const;
    // Cut to 63 characters, the rest of the field cleared.
    void SetName(const GString& name);

    // kDataSize bytes into a record; the name always ends within its field.
    static BevelRecord Parse(const unsigned char* bytes);
    // kFileSize bytes, the padding zero.
    void Format(unsigned char* bytes) const;
};
