/*
 * Treats the memo's text as the only store: each read splits it into lines, and each change
 * splits, edits and writes the whole text back. Between the start and end of an update, m_pending
 * takes the place of the text, so reads see the changes so far and the memo is written once.
 */
#include "TMemoStrings.h"

#include "TControl.h"

std::vector<std::string> TMemoStrings::Lines() const
{
    if (m_updating)
        return m_pending;
    const std::string text = m_memo->GetText().c_str();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
        {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // CR-LF counts as one break, a lone CR or LF too: in "a\r\nb" the break is at 1 and the
        // next line starts at 3.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

void TMemoStrings::Store(const std::vector<std::string>& lines)
{
    if (m_updating)
    {
        m_pending = lines;
        return;
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    // An empty last line shows as a break after the one before.
    if (!lines.empty() && lines.back().empty())
        text += "\r\n";
    m_memo->SetText(AnsiString(text.c_str()));
}

int TMemoStrings::GetCount() const
{
    return static_cast<int>(Lines().size());
}

AnsiString TMemoStrings::GetStrings(int index) const
{
    const std::vector<std::string> lines = Lines();
    if (index < 0 || index >= int(lines.size()))
        IndexError(index);
    return AnsiString(lines[size_t(index)].c_str());
}

void TMemoStrings::SetStrings(int index, const AnsiString& text)
{
    std::vector<std::string> lines = Lines();
    if (index < 0 || index >= int(lines.size()))
        IndexError(index);
    lines[size_t(index)] = text.c_str();
    Store(lines);
}

void TMemoStrings::Insert(int index, const AnsiString& text)
{
    std::vector<std::string> lines = Lines();
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > int(lines.size()))
        IndexError(index);
    lines.insert(lines.begin() + index, text.c_str());
    Store(lines);
}

void TMemoStrings::Delete(int index)
{
    std::vector<std::string> lines = Lines();
    if (index < 0 || index >= int(lines.size()))
        IndexError(index);
    lines.erase(lines.begin() + index);
    Store(lines);
}

void TMemoStrings::Clear()
{
    Store({});
}

void TMemoStrings::SetUpdateState(bool updating)
{
    if (updating)
    {
        // Read before the flag is set, since Lines would otherwise return the still empty
        // m_pending.
        m_pending = Lines();
        m_updating = true;
        return;
    }
    // The flag falls first; with it set, Store would only fill m_pending again and the memo would
    // keep its old text.
    m_updating = false;
    Store(m_pending);
    m_pending.clear();
}
