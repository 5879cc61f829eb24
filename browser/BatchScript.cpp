/*
 * Turns a list of batch actions into a script file and back. Save writes the magic, the count and
 * a copy of each record with its effect id refreshed. Load gathers the file in memory up to a size
 * limit and leaves the checking to Parse, which fills the action and name lists in step. Both
 * directions create effects briefly, just to consult their parameter tables and names.
 */
#include "BatchScript.h"

#include "Effect.h"
#include "EffectFactory.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// Lowest byte first, whatever the machine's own order: 08 01 00 00 reads as 264. The caller must
// have made sure that four bytes are there.
int32_t ReadInt(std::span<const unsigned char> bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | bytes[offset + size_t(i)];
    return int32_t(v);
}

// Closes the file on the early returns; unique_ptr doesn't call it for a null pointer.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// With an item size of 1, fwrite returns the bytes written, so a short write shows.
bool WriteAll(std::FILE* file, const void* data, size_t size)
{
    return std::fwrite(data, 1, size, file) == size;
}

} // namespace

BatchScript::Result BatchScript::Save(const GFileName& fileName, const BatchActionVector& actions,
                                      EffectFactory& effects)
{
    File file(std::fopen(fileName.GetData(), "wb"));
    if (!file)
        return kOpenFailed;
    const uint32_t count = uint32_t(actions.size());
    // Lowest byte first, as ReadInt expects it.
    const unsigned char countBytes[4] = {(unsigned char)count, (unsigned char)(count >> 8),
                                         (unsigned char)(count >> 16), (unsigned char)(count >> 24)};
    if (!WriteAll(file.get(), kMagic, 4) || !WriteAll(file.get(), countBytes, 4))
        return kWriteFailed;
    for (const std::unique_ptr<BatchAction>& action : actions)
    {
        // The id word is changed on a clone, so saving leaves the caller's actions untouched.
        std::unique_ptr<BatchAction> record = action->Clone();
        if (record->GetKind() == BatchAction::kEffect)
        {
            // The low half of the id word as the effect's own table has it.
            std::unique_ptr<Effect> effect(effects.CreateEffect(record->GetEffectId(), false, -1));
            if (effect)
                if (const std::optional<EffectParamTable> table = effect->GetParamDescriptors())
                    record->SetIdWord((record->GetIdWord() & 0xFFFF0000u) | table->GetEffectId());
        }
        const std::span<const unsigned char> bytes = record->GetBytes();
        if (!WriteAll(file.get(), bytes.data(), bytes.size()))
            return kWriteFailed;
    }
    // Buffered bytes may fail to reach the disk only now, so the flush and the close are both
    // checked.
    if (std::fflush(file.get()) != 0)
        return kWriteFailed;
    // Released so that the result of fclose can be read and the closer doesn't close the file
    // again.
    std::FILE* raw = file.release();
    return std::fclose(raw) == 0 ? kOk : kWriteFailed;
}

BatchScript::Result BatchScript::Load(const GFileName& fileName, EffectFactory& effects,
                                      BatchActionVector& actions, std::vector<GString>& names)
{
    // Cleared here as well as in Parse, because a failed open returns before Parse runs.
    actions.clear();
    names.clear();
    File file(std::fopen(fileName.GetData(), "rb"));
    if (!file)
        return kOpenFailed;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
    {
        // Far beyond any script: not read on (the chunks before hold the magic, if any).
        if (bytes.size() + n > kMaxFileSize)
            return std::memcmp(bytes.data(), kMagic, 4) != 0 ? kNotAScript : kReadFailed;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end and on an error; a partly read file must not be parsed as a
    // whole one.
    if (std::ferror(file.get()))
        return kOpenFailed;
    return Parse(bytes, effects, actions, names);
}

BatchScript::Result BatchScript::Parse(std::span<const unsigned char> file, EffectFactory& effects,
                                       BatchActionVector& actions, std::vector<GString>& names)
{
    actions.clear();
    names.clear();
    if (file.size() < 4 || std::memcmp(file.data(), kMagic, 4) != 0)
        return kNotAScript;
    if (file.size() < 8)
        return kReadFailed;
    // The count reserves no memory, so an inflated one just ends at the first record that isn't
    // there.
    const int32_t count = ReadInt(file, 4);
    if (count < 0)
        return kReadFailed;
    size_t offset = 8;
    for (int32_t i = 0; i < count; ++i)
    {
        // offset never passes file.size(), so this subtraction can't wrap around.
        if (file.size() - offset < 4)
            return kReadFailed;
        const int32_t size = ReadInt(file, offset);
        // A size below the header or beyond the file's end is no record.
        if (size < BatchAction::kHeaderSize || size_t(size) > file.size() - offset)
            return kReadFailed;
        std::unique_ptr<BatchAction> action = BatchAction::FromBytes(file.subspan(offset, size_t(size)));
        if (!action)
            return kReadFailed;
        // Moves on by the size stored in the file, before FitToTable lays the record out anew.
        offset += size_t(size);
        GString name;
        if (action->GetKind() == BatchAction::kEffect)
        {
            // A script of another version may name an effect this program lacks: refused.
            std::unique_ptr<Effect> effect(effects.CreateEffect(action->GetEffectId(), false, -1));
            if (!effect)
                return kReadFailed;
            const std::optional<EffectParamTable> table = effect->GetParamDescriptors();
            if (!table)
                return kReadFailed;
            action->FitToTable(*table);
            name = effect->GetDisplayName();
        }
        else
            name = BatchActionKindName(action->GetKind());
        // Both lists grow only after the record has passed its checks, so names[i] belongs to
        // actions[i] even when a later record fails.
        actions.push_back(std::move(action));
        names.push_back(name);
    }
    return kOk;
}
