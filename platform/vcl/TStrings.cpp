/*
 * Builds the list operations, text formats and file access on a few virtual primitives, so a
 * derived class only has to store the strings. Edits made of several steps run between BeginUpdate
 * and EndUpdate, which tell the derived class once per outermost pair. Loading goes from file to
 * stream to SetText, which clears the list and adds line by line; saving runs the other way
 * through GetText. Parsing works on std::string copies of the text.
 */
#include "TStrings.h"

#include "EStringListError.h"
#include "TFileStream.h"

#include <string>
#include <strings.h>

namespace
{

std::string Str(const AnsiString& text)
{
    // Copied by length, so a zero byte inside the text does not end it.
    return std::string(text.c_str(), size_t(text.Length()));
}

bool NeedsQuotes(const std::string& s, char delimiter, char quote)
{
    // Unquoted, a list of one empty string would give an empty text, which reads back as no
    // strings at all.
    if (s.empty())
        return true;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as blanks.
    for (char c : s)
        if (static_cast<unsigned char>(c) <= ' ' || c == delimiter || c == quote)
            return true;
    return false;
}

bool IsBlank(char c)
{
    // A zero byte is no blank, so outside quotes it stays part of an item.
    return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

} // namespace

void TStrings::IndexError(int index)
{
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::SetStrings(int index, const AnsiString& text)
{
    // Fetched first, because Delete drops the object along with the string.
    TObject* object = GetObjects(index);
    BeginUpdate();
    Delete(index);
    InsertObject(index, text, object);
    EndUpdate();
}

TObject* TStrings::GetObjects(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    // The base keeps no objects: it checks the index and answers null, and SetObjects likewise
    // drops what it is given.
    return nullptr;
}

void TStrings::SetObjects(int index, TObject*)
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
}

int TStrings::Add(const AnsiString& text)
{
    int index = GetCount();
    Insert(index, text);
    return index;
}

int TStrings::AddObject(const AnsiString& text, TObject* object)
{
    int index = Add(text);
    // Uses the index Add answered, since an override may place the string elsewhere than at the
    // end.
    SetObjects(index, object);
    return index;
}

void TStrings::InsertObject(int index, const AnsiString& text, TObject* object)
{
    Insert(index, text);
    SetObjects(index, object);
}

void TStrings::AddStrings(TStrings* strings)
{
    BeginUpdate();
    // Counted first: adding a list to itself doubles it once.
    int count = strings->GetCount();
    // Through AddObject, so that a derived list applies its own placing and duplicate rules.
    for (int i = 0; i < count; ++i)
        AddObject(strings->GetStrings(i), strings->GetObjects(i));
    EndUpdate();
}

void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    // The first pair is saved because the next writes overwrite it.
    AnsiString text = GetStrings(index1);
    TObject* object = GetObjects(index1);
    SetStrings(index1, GetStrings(index2));
    SetObjects(index1, GetObjects(index2));
    SetStrings(index2, text);
    SetObjects(index2, object);
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // Checked before Delete, so that a bad target does not cost the list its string. The count
    // itself is refused here, unlike in Insert.
    if (newIndex < 0 || newIndex >= GetCount())
        IndexError(newIndex);
    BeginUpdate();
    AnsiString text = GetStrings(curIndex);
    TObject* object = GetObjects(curIndex);
    Delete(curIndex);
    // The target counts in the list without the moved string: Move(0, 2) on a, b, c, d first
    // leaves b, c, d and then gives b, c, a, d.
    InsertObject(newIndex, text, object);
    EndUpdate();
}

int TStrings::IndexOf(const AnsiString& text) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(GetStrings(i), text) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfObject(TObject* object) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetObjects(i) == object)
            return i;
    return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const
{
    for (int i = 0; i < GetCount(); ++i)
    {
        std::string line = Str(GetStrings(i));
        size_t at = line.find(m_nameValueSeparator);
        // The first separator ends the name, so "a=b=c" has the name "a". A line without one never
        // matches, not even an empty name.
        if (at != std::string::npos && CompareStrings(AnsiString(line.substr(0, at)), name) == 0)
            return i;
    }
    return -1;
}

bool TStrings::Equals(TStrings* strings) const
{
    if (strings->GetCount() != GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (GetStrings(i) != strings->GetStrings(i))
            return false;
    return true;
}

AnsiString TStrings::GetText() const
{
    std::string text;
    for (int i = 0; i < GetCount(); ++i)
    {
        text += Str(GetStrings(i));
        // The last string gets its break too, which keeps an empty last one: "a" and "" give two
        // breaks, and SetText reads two lines back.
        text += "\r\n";
    }
    return text;
}

void TStrings::SetText(const AnsiString& text)
{
    std::string s = Str(text);
    BeginUpdate();
    Clear();
    size_t start = 0;
    // A break at the very end leaves start at the size, so no empty line follows it.
    while (start < s.size())
    {
        size_t end = s.find_first_of("\r\n", start);
        if (end == std::string::npos)
        {
            Add(AnsiString(s.substr(start)));
            break;
        }
        Add(AnsiString(s.substr(start, end - start)));
        // Steps 2 over CR-LF and 1 over a lone CR or LF, so LF followed by CR counts as two breaks
        // with an empty line between.
        start = end + (s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n' ? 2 : 1);
    }
    EndUpdate();
}

AnsiString TStrings::DelimitedText(char delimiter, char quote) const
{
    std::string text;
    for (int i = 0; i < GetCount(); ++i)
    {
        if (i > 0)
            text += delimiter;
        // With a comma and double quotes, the strings a, b c, an empty one and d"e become a,"b
        // c","","d""e".
        std::string s = Str(GetStrings(i));
        if (!NeedsQuotes(s, delimiter, quote))
        {
            text += s;
            continue;
        }
        text += quote;
        for (char c : s)
        {
            if (c == quote)
                text += quote;
            text += c;
        }
        text += quote;
    }
    return text;
}

void TStrings::SetDelimitedText(const AnsiString& text, char delimiter, char quote)
{
    std::string s = Str(text);
    BeginUpdate();
    Clear();
    size_t p = 0;
    while (p < s.size() && IsBlank(s[p]))
        ++p;
    // Each round starts on a character that is not blank and reads one item, then skips blanks, at
    // most one delimiter and blanks again. So a b,,c gives a, b, an empty string and c.
    while (p < s.size())
    {
        std::string item;
        // A quote opens a quoted item only as its first character; later in an unquoted item it is
        // plain text. Without a closing quote the item runs to the end of the text.
        if (s[p] == quote)
        {
            ++p;
            while (p < s.size())
            {
                if (s[p] == quote)
                {
                    if (p + 1 < s.size() && s[p + 1] == quote)
                        ++p; // a doubled quote stands for one
                    else
                    {
                        ++p;
                        break;
                    }
                }
                item += s[p++];
            }
        }
        else
        {
            while (p < s.size() && s[p] != delimiter && !IsBlank(s[p]))
                item += s[p++];
        }
        Add(AnsiString(item));
        while (p < s.size() && IsBlank(s[p]))
            ++p;
        if (p < s.size() && s[p] == delimiter)
        {
            ++p;
            // A delimiter at the very end stands before an empty last item.
            if (p == s.size())
                Add("");
            while (p < s.size() && IsBlank(s[p]))
                ++p;
        }
    }
    EndUpdate();
}

AnsiString TStrings::GetDelimitedText() const
{
    return DelimitedText(m_delimiter, m_quoteChar);
}

void TStrings::SetDelimitedText(const AnsiString& text)
{
    SetDelimitedText(text, m_delimiter, m_quoteChar);
}

AnsiString TStrings::GetCommaText() const
{
    return DelimitedText(',', '"');
}

void TStrings::SetCommaText(const AnsiString& text)
{
    SetDelimitedText(text, ',', '"');
}

AnsiString TStrings::GetNames(int index) const
{
    std::string line = Str(GetStrings(index));
    size_t at = line.find(m_nameValueSeparator);
    return at == std::string::npos ? AnsiString() : AnsiString(line.substr(0, at));
}

AnsiString TStrings::GetValues(const AnsiString& name) const
{
    int index = IndexOfName(name);
    return index < 0 ? AnsiString() : GetValueFromIndex(index);
}

void TStrings::SetValues(const AnsiString& name, const AnsiString& value)
{
    int index = IndexOfName(name);
    if (value.IsEmpty())
    {
        if (index >= 0)
            Delete(index);
        return;
    }
    // The line is written with the caller's spelling of the name, which can differ in case from
    // the one it replaces.
    AnsiString line = name + AnsiString(std::string(1, m_nameValueSeparator)) + value;
    if (index < 0)
        Add(line);
    else
        SetStrings(index, line);
}

AnsiString TStrings::GetValueFromIndex(int index) const
{
    std::string line = Str(GetStrings(index));
    size_t at = line.find(m_nameValueSeparator);
    return at == std::string::npos ? AnsiString() : AnsiString(line.substr(at + 1));
}

void TStrings::SetValueFromIndex(int index, const AnsiString& value)
{
    if (value.IsEmpty())
    {
        Delete(index);
        return;
    }
    SetStrings(index, GetNames(index) + AnsiString(std::string(1, m_nameValueSeparator)) + value);
}

void TStrings::BeginUpdate()
{
    // Told while the count is still zero: TStringList raises its events only at zero, so counting
    // first would silence OnChanging.
    if (m_updateCount == 0)
        SetUpdateState(true);
    ++m_updateCount;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, which keeps the count from going below
    // zero.
    if (m_updateCount == 0)
        return;
    // Counted down before the call, so that the derived class sees zero and can raise its closing
    // event.
    if (--m_updateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const
{
    return strcasecmp(a.c_str(), b.c_str());
}

void TStrings::LoadFromStream(TStream* stream)
{
    // Only what lies after the current position is read. With nothing left the text is empty, and
    // SetText still clears the list.
    int64_t size = stream->GetSize() - stream->GetPosition();
    std::string bytes(size_t(size > 0 ? size : 0), '\0');
    // Whatever the stream gives: a stream that ends early gives a shorter text.
    int got = bytes.empty() ? 0 : stream->Read(bytes.data(), int(bytes.size()));
    bytes.resize(size_t(got > 0 ? got : 0));
    SetText(AnsiString(bytes));
}

void TStrings::SaveToStream(TStream* stream)
{
    AnsiString text = GetText();
    // The bare text goes out, with no length or marker before it.
    stream->WriteBuffer(text.c_str(), text.Length());
}

void TStrings::LoadFromFile(const AnsiString& fileName)
{
    // Opened before the list is touched, so a file that cannot be opened leaves the strings as
    // they were.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TStrings::SaveToFile(const AnsiString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

void TStrings::Assign(TPersistent* source)
{
    auto* strings = dynamic_cast<TStrings*>(source);
    if (!strings)
    {
        TPersistent::Assign(source);
        return;
    }
    // Assigning a list to itself must stop here, as Clear would empty the source too.
    if (strings == this)
        return;
    BeginUpdate();
    Clear();
    // Only the base's separators are copied; a TStringList's sorting, duplicate and case settings
    // stay its own.
    m_delimiter = strings->m_delimiter;
    m_quoteChar = strings->m_quoteChar;
    m_nameValueSeparator = strings->m_nameValueSeparator;
    AddStrings(strings);
    EndUpdate();
}
