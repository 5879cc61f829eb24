// The main window's recent files: opened files go on top of the list in the user settings and
// into the File menu's submenu, a file that cannot be opened leaves both, an item opens its file
// (ampersands and all), and the list's length changes from the preferences. The settings file is
// read back by Python's configparser after each step.
#include "FileCommands.h"
#include "GImageLoaderPNG.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "TMenuItem.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

class RecentFilesMenuTest : public apptest::MainFormFilesFixture
{
  protected:
    std::string PngFile(const std::string& name)
    {
        return Write(name, new BV::Picture(GPoint(8, 6)), ImageFormatPNG);
    }
    TPicFrame* Open(const std::string& path) { return m_form->Files().OpenFile(GFileName(path.c_str())); }
    void CloseAll()
    {
        while (!m_panel->GetFrames().empty())
            m_panel->GetFrames().back()->CloseWindow();
        Pump();
    }
    // The filled File<n> entries of [RecentFiles] as configparser reads the user settings file,
    // by number.
    Lines Ini() const
    {
        std::string ini;
        for (const auto& entry : std::filesystem::directory_iterator(GetUserDataFolder().GetData()))
            if (entry.path().extension() == ".ini")
                ini = entry.path().string();
        if (ini.empty())
            return {"<no settings file>"};
        const std::string script = testenv::SandboxDir() + "recent_files.py";
        testenv::WriteFile(script, "import configparser,sys\n"
                                   "c=configparser.ConfigParser(interpolation=None)\n"
                                   "c.optionxform=str\n"
                                   "c.read(sys.argv[1])\n"
                                   "s=c['RecentFiles'] if c.has_section('RecentFiles') else {}\n"
                                   "for n in range(1,100):\n"
                                   "  v=s.get('File%d'%n)\n"
                                   "  if v: print('File%d=%s'%(n,v))\n");
        int status = 0;
        const std::string out = testenv::RunCommand("python3 '" + script + "' '" + ini + "' 2>&1", &status);
        if (status != 0)
            return {"ERROR " + out};
        Lines lines;
        std::istringstream stream(out);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }
    // Whether the submenu is visible, and its items' captions.
    Lines Menu() const
    {
        TMenuItem* menu = m_form->FindMenuItem("MRUFilesMI");
        Lines captions{menu->GetVisible() ? "<shown>" : "<hidden>"};
        for (int i = 0; i < menu->GetCount(); ++i)
            captions.push_back(menu->GetItem(i)->GetCaption().c_str());
        return captions;
    }
};

TEST_F(RecentFilesMenuTest, OpenedFilesGoOnTopOfTheListAndTheSubmenu)
{
    EXPECT_EQ(Menu(), Lines{"<hidden>"});
    const std::string a = PngFile("a.png");
    const std::string b = PngFile("b.png");
    const std::string c = PngFile("c.png");
    for (const std::string& path : {a, b, c})
        ASSERT_NE(Open(path), nullptr);
    EXPECT_EQ(Ini(), (Lines{"File1=" + c, "File2=" + b, "File3=" + a}));
    EXPECT_EQ(Menu(), (Lines{"<shown>", "&1 " + c, "&2 " + b, "&3 " + a}));

    // The third, opened again, moves to the top.
    CloseAll();
    ASSERT_NE(Open(a), nullptr);
    EXPECT_EQ(Ini(), (Lines{"File1=" + a, "File2=" + c, "File3=" + b}));
    EXPECT_EQ(Menu(), (Lines{"<shown>", "&1 " + a, "&2 " + c, "&3 " + b}));
}

TEST_F(RecentFilesMenuTest, AFileThatCannotBeOpenedLeavesTheList)
{
    const std::string a = PngFile("a.png");
    const std::string b = PngFile("b.png");
    const std::string c = PngFile("c.png");
    for (const std::string& path : {a, b, c})
        ASSERT_NE(Open(path), nullptr);
    CloseAll();
    std::filesystem::remove(b);
    // A broken file too.
    ASSERT_TRUE(testenv::WriteFile(c, "not a picture"));
    EXPECT_EQ(Open(b), nullptr);
    EXPECT_EQ(Ini(), (Lines{"File1=" + c, "File2=" + a}));
    EXPECT_EQ(Open(c), nullptr);
    EXPECT_EQ(Ini(), (Lines{"File1=" + a}));
    EXPECT_EQ(Menu(), (Lines{"<shown>", "&1 " + a}));
    EXPECT_EQ(m_boxes.size(), 2u);
}

TEST_F(RecentFilesMenuTest, AnItemOpensItsFileAmpersandsAndAll)
{
    const std::string tom = PngFile("Tom & Jerry.png");
    const std::string other = PngFile("other.png");
    ASSERT_NE(Open(tom), nullptr);
    ASSERT_NE(Open(other), nullptr);
    CloseAll();
    const std::string doubled = "&2 " + m_dir + "Tom && Jerry.png";
    EXPECT_EQ(Menu(), (Lines{"<shown>", "&1 " + other, doubled}));
    TMenuItem* item = m_form->FindMenuItem("MRUFilesMI")->GetItem(1);
    EXPECT_EQ(item->GetTag(), 2);
    item->Click();
    ASSERT_EQ(m_panel->GetFrames().size(), 1u);
    EXPECT_EQ(std::string(m_form->GetActivePicture()->GetFileName().GetData()), tom);
    EXPECT_EQ(Ini(), (Lines{"File1=" + tom, "File2=" + other}));
}

TEST_F(RecentFilesMenuTest, TheLengthChangesFromThePreferences)
{
    std::vector<std::string> paths;
    for (int i = 1; i <= 11; ++i)
        paths.push_back(PngFile("f" + std::to_string(i) + ".png"));
    for (const std::string& path : paths)
    {
        ASSERT_NE(Open(path), nullptr);
        CloseAll();
    }
    // Ten places: the first file dropped out.
    Lines ten;
    for (int n = 1; n <= 10; ++n)
        ten.push_back("File" + std::to_string(n) + "=" + paths[11 - n]);
    EXPECT_EQ(Ini(), ten);
    EXPECT_EQ(Menu().size(), 11u);

    EXPECT_EQ(m_form->Files().updateRecentFiles(4, 10), 4);
    EXPECT_EQ(Ini(), Lines(ten.begin(), ten.begin() + 4));
    EXPECT_EQ(Menu().size(), 5u);
    EXPECT_EQ(m_form->Files().updateRecentFiles(99, 4), 30);
    EXPECT_EQ(Ini(), Lines(ten.begin(), ten.begin() + 4));
    EXPECT_EQ(Menu().size(), 5u);

    // No places: nothing is added, and what is there goes with the length.
    EXPECT_EQ(m_form->Files().updateRecentFiles(0, 30), 0);
    EXPECT_EQ(Menu(), Lines{"<hidden>"});
    ASSERT_NE(Open(paths[0]), nullptr);
    EXPECT_EQ(Ini(), Lines{});
    EXPECT_EQ(Menu(), Lines{"<hidden>"});
}

} // namespace
