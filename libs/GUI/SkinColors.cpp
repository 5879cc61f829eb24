#include "SkinColors.h"

#include "PathAccessXmlDoc.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// Made before every other static object, so that their constructors may already read it.
__attribute__((init_priority(101))) SkinColors g_skinColors;

namespace
{

struct SkinColorRow
{
    SkinColor index;
    const char* path;
    uint32_t def; // 0xAARRGGBB
};

const SkinColorRow kSkinColors[] = {
    {kDialogBgColor, "Colors:DialogBg", 0x00EEECEB},
    {kMainTbBgColor, "Colors:MainTbBg", 0x00EEECEB},
    {kPicFrameOutsideColor, "Colors:PicFrameOutside", 0x00C0C0C0},
    {kPicFramePanelColor, "Colors:PicFramePanel", 0x00D3CFCD},
    {kFxBrowserBgColor, "Colors:FxBrowserBg", 0x00E0DBDA},
    {kToolParamsTbBgColor, "Colors:ToolParamsTbBg", 0x00EBEDF3},
    {kMenuBtnBgNormalColor, "Colors:MenuBtnBgNormal", 0x00D0D0D0},
    {kMenuBtnBgMouseOverColor, "Colors:MenuBtnBgMouseOver", 0x00E0E0E0},
    {kMenuBtnBgClickedColor, "Colors:MenuBtnBgClicked", 0x00F0F0F0},
    {kMenuBtnBorderColor, "Colors:MenuBtnBorder", 0x00000000},
    {kMenuBtnTextColor, "Colors:MenuBtnText", 0x00000000},
};

// The general skin file, read as the skin descriptor reads it: a skin that is not installed reads
// as empty, so the built-in colours stand.
class SkinFile : public PathAccessXmlDoc
{
  public:
    explicit SkinFile(const GString& fileName) : PathAccessXmlDoc(fileName, MissingFile::Empty) {}
};

} // namespace

void SkinColors::Read(const GFileName& skinsFolder)
{
    std::unique_ptr<SkinFile> skin;
    try
    {
        skin = std::make_unique<SkinFile>(skinsFolder + "General.skin");
    }
    catch (const ExPathAccessXmlDoc& e)
    {
        // A broken file counts as a missing one: the built-in colours stand, and the error output
        // says why.
        if (!e.GetReason().IsEmpty())
            std::fprintf(stderr, "Brovista uses its own colours: the skin file %s.\n",
                         e.GetReason().GetData());
    }
    for (const SkinColorRow& row : kSkinColors)
    {
        const int def = static_cast<int>(row.def);
        m_colors[row.index].SetARGB(static_cast<uint32_t>(skin ? skin->GetInt(row.path, def) : def));
    }
}
