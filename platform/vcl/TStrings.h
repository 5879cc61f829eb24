// A list of strings with an object beside each: the base of the string lists and of the controls'
// item lists. Derived classes keep the strings; everything else here works through the primitives
// (GetStrings, GetObjects, GetCount, Insert, Delete, Clear and their setters).
#pragma once
#include "TPersistent.h"

class TStream;

class TStrings : public TPersistent
{
  public:
    AnsiString ClassName() const override { return "TStrings"; }

    // The primitives. An index outside 0 … count - 1 raises EStringListError.
    virtual int GetCount() const = 0;
    virtual AnsiString GetStrings(int index) const = 0;
    virtual void SetStrings(int index, const AnsiString& text);
    virtual TObject* GetObjects(int index) const;
    virtual void SetObjects(int index, TObject* object);
    // Insert accepts index = count (the end).
    virtual void Insert(int index, const AnsiString& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // The index the string was put at.
    virtual int Add(const AnsiString& text);
    virtual int AddObject(const AnsiString& text, TObject* object);
    virtual void InsertObject(int index, const AnsiString& text, TObject* object);
    void Append(const AnsiString& text) { Add(text); }
    void AddStrings(TStrings* strings);
    virtual void Exchange(int index1, int index2);
    // Takes the string and its object out of curIndex and puts them at newIndex.
    virtual void Move(int curIndex, int newIndex);

    // First index of the string, compared as CompareStrings does, or -1.
    virtual int IndexOf(const AnsiString& text) const;
    int IndexOfObject(TObject* object) const;
    // First index of a "name=value" line of that name, or -1.
    int IndexOfName(const AnsiString& name) const;
    bool Equals(TStrings* strings) const;

    // Every string followed by CR-LF. Setting it splits at CR-LF, LF or CR; a last line without a
    // break counts, an empty text gives no lines.
    AnsiString GetText() const;
    void SetText(const AnsiString& text);

    // The strings separated by the delimiter; a string holding a space, a control character,
    // the delimiter or the quote character, or an empty one, is quoted (quotes doubled). Setting
    // it also splits at spaces outside quotes.
    AnsiString GetDelimitedText() const;
    void SetDelimitedText(const AnsiString& text);
    // The delimited text with "," and '"', whatever Delimiter and QuoteChar are.
    AnsiString GetCommaText() const;
    void SetCommaText(const AnsiString& text);
    char GetDelimiter() const { return m_delimiter; }
    void SetDelimiter(char delimiter) { m_delimiter = delimiter; }
    char GetQuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(char quote) { m_quoteChar = quote; }

    // "name=value" lines. A line without the separator has an empty name and an empty value.
    char GetNameValueSeparator() const { return m_nameValueSeparator; }
    void SetNameValueSeparator(char separator) { m_nameValueSeparator = separator; }
    AnsiString GetNames(int index) const;
    // The value of the first line of that name, empty when there is none.
    AnsiString GetValues(const AnsiString& name) const;
    // Replaces the value of the first line of that name or adds a line; an empty value deletes
    // the line.
    void SetValues(const AnsiString& name, const AnsiString& value);
    AnsiString GetValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const AnsiString& value);

    // Nested: only the outermost pair tells the list that an update begins and ends.
    void BeginUpdate();
    void EndUpdate();
    int GetUpdateCount() const { return m_updateCount; }

    // The text, as GetText gives it, from the stream's position to its end or to the stream.
    virtual void LoadFromStream(TStream* stream);
    virtual void SaveToStream(TStream* stream);
    // EFOpenError / EFCreateError when the file cannot be opened or created.
    virtual void LoadFromFile(const AnsiString& fileName);
    virtual void SaveToFile(const AnsiString& fileName);

    // A TStrings source: its strings, objects and separators replace these.
    void Assign(TPersistent* source) override;

  protected:
    // Negative, zero or positive; the base ignores ASCII case.
    virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const;
    // Told when an update begins (true) or ends (false).
    virtual void SetUpdateState(bool updating);
    // EStringListError naming the index.
    [[noreturn]] static void IndexError(int index);

  private:
    AnsiString DelimitedText(char delimiter, char quote) const;
    void SetDelimitedText(const AnsiString& text, char delimiter, char quote);

    int m_updateCount = 0;
    char m_delimiter = ',';
    char m_quoteChar = '"';
    char m_nameValueSeparator = '=';
};
