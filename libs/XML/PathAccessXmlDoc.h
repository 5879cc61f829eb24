// A small XML document from which single values are read by a path such as "Colors:DialogBg"
// (the text of DialogBg inside Colors) or "BorderSize.Left" (the attribute Left of BorderSize).
// Names are separated by ":", the last one may name an attribute after a full stop; every name is
// compared exactly with the values of child nodes, starting at the document itself. Every read
// takes a default, which it gives when the path leads nowhere.
#pragma once
#include "ExPathAccessXmlDoc.h"
#include "GString.h"

#include <string>
#include <tinyxml.h>

class PathAccessXmlDoc : public TiXmlDocument
{
  public:
    static constexpr size_t kMaxFileBytes = size_t(16) << 20;
    static constexpr size_t kMaxDepth = 256;

    // Loads and parses the file; raises ExPathAccessXmlDoc when either fails. Only a regular file of
    // at most kMaxFileBytes is read, and only a document nested at most kMaxDepth levels deep is
    // parsed.
    explicit PathAccessXmlDoc(const GString& fileName);
    ~PathAccessXmlDoc() override;

    // False, with the default in value, when the path is not found.
    bool GetValue(const GString& path, GString& value, const GString& def) const;
    GString GetString(const GString& path, const GString& def) const;
    // A found text is converted with GString::ToInt (text that is no number gives 0).
    bool GetInt(const GString& path, int& value, int def) const;
    int GetInt(const GString& path, int def) const;
    // A found text is true exactly when it reads "true" in any case.
    bool GetBool(const GString& path, bool& value, bool def) const;
    bool GetBool(const GString& path, bool def) const;

    // The text traced when a document fails to load: the parser's error description, " line: ",
    // the error's line and " row: " followed by its column (both counted from 1).
    static GString ComposeErrorText(const TiXmlDocument& document);

  protected:
    enum class MissingFile
    {
        Raise, // a missing file fails like any other that cannot be loaded
        Empty  // a missing file gives an empty document: every read gives its default
    };
    PathAccessXmlDoc(const GString& fileName, MissingFile missing);

  private:
    void Load(const GString& fileName, MissingFile missing);
    // Traces the text and raises the reason, a sentence that names the file.
    [[noreturn]] static void Fail(const std::string& reason, const GString& trace);
};
