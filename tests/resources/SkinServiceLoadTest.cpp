// The skin set through the program's own skin service and loader service: every skin the program
// reads decodes, no entry of any descriptor is refused, and every name the program asks for is
// there. Timed too, since every start reads all of it.
#include "GButtonPhases.h"
#include "GFileName.h"
#include "GSkin.h"
#include "LoaderImageSource.h"
#include "LoaderSrv.h"
#include "PixelMemory.h"
#include "SkinSetSupport.h"
#include "SkinSrv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace
{

using namespace skinset;

class SkinServiceLoad : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        const std::string dir = testenv::MakeScratchDir("skinservice");
        m_loader = std::make_unique<LoaderSrv>(GFileName((dir + "ImportExport.ini").c_str()));
        // The skins' images are decoded through the program's image source, by the loader service.
        m_images = std::make_unique<LoaderImageSource>(*m_loader);
        GImageSource::SetInstance(m_images.get());
    }
    void TearDown() override { GImageSource::SetInstance(nullptr); }

    std::unique_ptr<LoaderSrv> m_loader;
    std::unique_ptr<LoaderImageSource> m_images;
};

// The skin object of each file, as the service holds it.
std::map<std::string, GSkin*> SkinsByFile(const SkinSrv& srv)
{
    return {{"Controls.skin", srv.GetControlsSkin()},
            {"Main.skin", srv.GetMainSkin()},
            {"PicWin.skin", srv.GetPicWinSkin()},
            {"Icons.skin", srv.GetIconsSkin()},
            {"Tutor.skin", srv.GetTutorSkin()},
            {"Browser.skin", srv.GetBrowserSkin()},
            {"MainTb.skin", srv.GetMainTbSkin()},
            {"MainTbIcons.skin", srv.GetMainTbIconsSkin()},
            {"ToolsTb.skin", srv.GetToolsTbSkin()},
            {"ToolsTbIcons.skin", srv.GetToolsTbIconsSkin()},
            {"ToolParamsTbIcons.skin", srv.GetToolParamsTbIconsSkin()},
            {"ToolsTbIcons_LiquidColor.skin", srv.GetLiquidColorIconsSkin()}};
}

bool Holds(const GSkin& skin, const std::string& section, const std::string& name)
{
    const GString n(name.c_str());
    if (section == "Snippets")
        return skin.GetSnippet(n) != nullptr;
    if (section == "ButtonPhases")
        return skin.GetButtonPhases(n) != nullptr;
    if (section == "BorderPhases")
        return skin.GetBorderPhases(n) != nullptr;
    return true; // an integer always reads as some value; its text is checked by the skin set's tests
}

TEST_F(SkinServiceLoad, EverySkinLoadsWithEveryEntryAndEveryNameTheProgramAsksFor)
{
    const auto start = std::chrono::steady_clock::now();
    SkinSrv srv(GFileName(kSkins.c_str()));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("load_ms", std::to_string(ms));

    for (const auto& [file, skin] : SkinsByFile(srv))
    {
        SCOPED_TRACE(file);
        ASSERT_NE(skin, nullptr);
        const Descriptor d = ReadDescriptor(kSkins + file);
        ASSERT_TRUE(d.ok);
        for (const auto& [section, entries] : d.sections)
            for (const auto& [name, text] : entries)
                EXPECT_TRUE(Holds(*skin, section, name)) << section << " " << name << " = " << text;
    }
    for (const ManifestEntry& e : ReadManifest())
    {
        auto skins = SkinsByFile(srv);
        auto it = skins.find(e.file);
        if (it == skins.end())
            continue; // "General.skin" and the cursors are read elsewhere
        EXPECT_TRUE(Holds(*it->second, e.section, e.name)) << e.file << " " << e.section << " " << e.name;
    }
    // The phases are whole: five images of one size.
    const GButtonPhases* open = srv.GetMainTbIconsSkin()->GetButtonPhases("Open");
    ASSERT_NE(open, nullptr);
    for (int state = 0; state < 5; ++state)
    {
        ASSERT_NE(open->Get(state), nullptr) << state;
        EXPECT_EQ(open->Get(state)->GetSize(), open->GetNormal()->GetSize());
    }
}

} // namespace
