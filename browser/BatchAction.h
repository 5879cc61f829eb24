// One action of a batch job: a block of bytes with a common header (size, kind, id word, parameter
// count) and the fields of its kind, all 32-bit little-endian. The same bytes are kept in the job's
// list, copied from templates and written to script files, so the layout never changes:
//
//   kind 1 effect        the effect's descriptor table: integers (80 bytes), switches (72) and
//                        texts (324) after the header; id word = effect id, 0, mix op, transparency
//   kind 2 scale         52 bytes: pixel and percent sizes, percent mode, keep aspect ratio,
//                        interpolation, do not enlarge, do not reduce
//   kind 3 page size     48 bytes: the same sizes, percent mode, keep aspect ratio, placement,
//                        paper colour (red in the low byte)
//   kind 4 rotate        20 bytes: the angle in degrees
//   kinds 5, 6 mirroring 16 bytes: the header alone
//
// Records that come from files are checked before anything reads them (FromBytes): every field a
// reader touches lies inside the record, and every name and text ends with its zero.
#pragma once
#include "GString.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class EffectParamTable;

class BatchAction
{
  public:
    enum Kind : int32_t
    {
        kEffect = 1,
        kScale = 2,
        kPageSize = 3,
        kRotate = 4,
        kMirrorVertical = 5,
        kMirrorHorizontal = 6,
    };

    // Descriptor types of an effect record and their sizes.
    enum DescriptorType : int32_t
    {
        kInteger = 0,
        kSwitch = 1,
        kText = 2,
    };
    static constexpr int kHeaderSize = 16;
    static constexpr int kIntegerSize = 80;
    static constexpr int kSwitchSize = 72;
    static constexpr int kTextSize = 324;
    static constexpr int kNameSize = 64;
    static constexpr int kTextFieldSize = 256;
    static constexpr int kScaleSize = 52;
    static constexpr int kPageSizeSize = 48;
    static constexpr int kRotateSize = 20;
    // Larger than any effect's table can be: a record claiming more is not believed.
    static constexpr int kMaxRecordSize = 1 << 20;

    // Field offsets of scale and page size.
    enum : int
    {
        kWidthPixels = 16,
        kHeightPixels = 20,
        kWidthPercent = 24,
        kHeightPercent = 28,
        kPercentMode = 32,
        kKeepAspect = 36,
        kInterpolation = 40, // scale
        kNoEnlarge = 44,     // scale
        kNoReduce = 48,      // scale
        kPlacement = 40,     // page size
        kPaperColor = 44,    // page size
        kAngle = 16,         // rotate
    };

    // The built-in templates with the converter dialog's initial values.
    static std::unique_ptr<BatchAction> MakeScale();
    static std::unique_ptr<BatchAction> MakePageSize();
    static std::unique_ptr<BatchAction> MakeRotate();
    static std::unique_ptr<BatchAction> MakeMirror(Kind kind);
    // An effect action holding the table's bytes (mix operation Normal, transparency 0).
    static std::unique_ptr<BatchAction> MakeEffect(const EffectParamTable& table);
    // A checked record of outside bytes, or none when a field would lie outside it (see above).
    static std::unique_ptr<BatchAction> FromBytes(std::span<const unsigned char> bytes);
    // The size a record of the kind has; 0 for an effect (its table decides) or an unknown kind.
    static int SizeOfKind(int32_t kind);
    static int DescriptorSize(int32_t type);

    std::unique_ptr<BatchAction> Clone() const { return std::make_unique<BatchAction>(*this); }

    std::span<const unsigned char> GetBytes() const { return m_bytes; }
    int GetSize() const { return int(m_bytes.size()); }
    int32_t GetKind() const { return GetInt(4); }
    uint32_t GetIdWord() const { return uint32_t(GetInt(8)); }
    void SetIdWord(uint32_t word) { SetInt(8, int32_t(word)); }
    int32_t GetParamCount() const { return GetInt(12); }

    // Effect records: byte 0, 2 and 3 of the id word.
    unsigned char GetEffectId() const { return (unsigned char)(GetIdWord() & 0xFF); }
    unsigned char GetMixOp() const { return (unsigned char)(GetIdWord() >> 16 & 0xFF); }
    unsigned char GetTransparency() const { return (unsigned char)(GetIdWord() >> 24 & 0xFF); }
    void SetMixOp(unsigned char mixOp);
    void SetTransparency(unsigned char transparency);

    // A field at an offset inside the record; 0 (and no write) outside it.
    int32_t GetInt(int offset) const;
    void SetInt(int offset, int32_t value);

    // ---- Descriptors of an effect record, walked from offset 16.
    struct Descriptor
    {
        int offset = 0; // of the descriptor in the record
        int32_t type = 0;
        int size = 0; // 0 for an unknown type: the walk stops there
    };
    // The descriptors that lie whole inside the record, at most count of them, stopping at the
    // first of unknown type.
    std::vector<Descriptor> GetDescriptors() const;
    // Name, text, minimum, maximum and value of a descriptor (0 and empty where the type has none).
    GString GetName(const Descriptor& d) const;
    GString GetText(const Descriptor& d) const;
    int32_t GetMinimum(const Descriptor& d) const;
    int32_t GetMaximum(const Descriptor& d) const;
    int32_t GetValue(const Descriptor& d) const;
    void SetValue(const Descriptor& d, int32_t value);
    // Clears the text and copies at most 255 characters of it.
    void SetText(const Descriptor& d, const GString& text);

    // The record laid out as the effect's own table (names, ranges, count and size from the
    // table); each descriptor of the same type at the same place keeps its value (a text its
    // text), the others take the table's. The mix operation and transparency stay.
    void FitToTable(const EffectParamTable& table);
    // The effect's table with this record's values where the types agree, for
    // Effect::TakeDescriptorValues.
    EffectParamTable ValuesInto(const EffectParamTable& table) const;

  private:
    explicit BatchAction(int size);
    void ForceZero(int offset, int length);
    std::vector<unsigned char> m_bytes;
};

typedef std::vector<std::unique_ptr<BatchAction>> BatchActionVector;

// The name the job's list shows for an action of a picture kind: "Scale", "Change page size",
// "Rotate", "Vertical mirroring", "Horizontal mirroring"; empty for effects and unknown kinds.
GString BatchActionKindName(int32_t kind);
