// Draws the whole skin set: every descriptor named by the manifest with its sheet, the colour
// descriptor, the splash picture, the track-bar bitmaps and the cursors, and checks that every name of the
// manifest was made.
#pragma once
#include "IconPainter.h"
#include "SkinFile.h"

#include <map>
#include <string>
#include <vector>

namespace skingen
{

class SkinSetBuilder
{
  public:
    SkinSetBuilder(const std::string& manifestPath, const std::string& themeFolder);

    // Writes the skins into `folder` and the cursors into the resource folder `cursorFolder`;
    // throws with a message naming what is missing.
    void Build(const std::string& folder, const std::string& cursorFolder);
    // A PNG showing every sheet one below the other, for looking at the set.
    void WritePreview(const std::string& path) const;

  private:
    struct Entry
    {
        std::string section;
        std::string name;
    };

    SkinFile& File(const std::string& name);
    std::vector<std::string> Names(const std::string& file, const std::string& section) const;

    void FormSkin(SkinFile& f, bool mainWindow);
    void ToolBarSkin(SkinFile& f, int thickness, int buttonOffset);
    void IconButtons(SkinFile& f, int w, int h, int icon, COLORREF bg);
    void IconButton(SkinFile& f, const std::string& name, int w, int h, int icon, COLORREF bg);
    void IconSnippets(SkinFile& f, int size, COLORREF bg);
    void Controls(SkinFile& f);
    void Tutor(SkinFile& f);
    void General(SkinFile& f);
    void Splash(const std::string& folder);
    void TrackBar(const std::string& folder);

    IconPainter m_icons;
    std::map<std::string, std::vector<Entry>> m_manifest; // file -> entries in manifest order
    std::vector<std::string> m_fileOrder;
    std::map<std::string, std::unique_ptr<SkinFile>> m_files;
};

// Draws the program's mark (a framed landscape) in a square of `size` pixels.
void DrawMark(Sheet& s, int x, int y, int size);
// One state (0 normal, 1 hot, 2 pressed, 3 disabled, 4 down) of a button background.
void DrawButtonFace(Sheet& s, int x, int y, int w, int h, int state, COLORREF bg);

} // namespace skingen
