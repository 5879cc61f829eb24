// The Effects menu's effect part written one line per item, and the whole menu as the program's
// list and English texts give it, for the tests of the menu model and of the library's effects.
#pragma once
#include "EffectsMenuModel.h"
#include "windows.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fxmenu
{

// One line per item in menu order: the submenu path, the caption and, for an effect, its id and
// function key.
inline void Flatten(const std::vector<EffectsMenuModel::Item>& items, const std::string& path,
                    std::vector<std::string>& out)
{
    // Walks the tree depth first. The path is either empty or ends in " > ", so a caption can be
    // appended directly: "Color filter > Channels > " and "Red<->Blue" give the line for effect 5.
    for (const EffectsMenuModel::Item& item : items)
    {
        std::string line = path + item.caption.GetData();
        if (item.kind == EffectsMenuModel::Item::kEffect)
        {
            line += " #" + std::to_string(item.id);
            // A shortcut of zero means none and adds nothing. Otherwise the key code is counted
            // from VK_F1, so VK_F1 + 4 is written as " F5".
            if (item.shortCut)
                line += " F" + std::to_string(item.shortCut - VK_F1 + 1);
            EXPECT_TRUE(item.items.empty()) << line;
        }
        else if (item.kind == EffectsMenuModel::Item::kSeparator)
        {
            // A separator gets no mark of its own in the line; its caption must be "-" for the
            // expected lists to recognise it.
            EXPECT_EQ(std::string(item.caption.GetData()), "-");
        }
        // The item's line is added before its children are visited, so a submenu stands directly
        // above its contents, and an empty submenu would still show as a line.
        out.push_back(line);
        if (item.kind == EffectsMenuModel::Item::kSubmenu)
            Flatten(item.items, path + item.caption.GetData() + " > ", out);
    }
}

inline std::vector<std::string> Lines(const EffectsMenuModel& model)
{
    // The lines are copies of the captions, so they stay usable after the model is destroyed.
    std::vector<std::string> lines;
    Flatten(model.GetItems(), "", lines);
    return lines;
}

// Every effect of the list, the clone and the red-eye tool left out.
inline const std::vector<std::string>& FullMenu()
{
    // Built on the first call and kept, so the returned reference stays valid between tests. The
    // order is part of the expectation: below a submenu, captions are sorted by byte value, with
    // nested submenus among the effects. Capitals come before small letters, which puts
    // "RGB<->BRG" before "Red<->Blue", and "Noise reduction" comes before its longer form. A new
    // effect needs its line at its sorted place, and the count of 52 effect lines in the model's
    // test changes with it.
    static const std::vector<std::string> lines = {
        "Paint #36",
        "-",
        "Art filter",
        "Art filter > Painting #47",
        "Coarsening filter",
        "Coarsening filter > Mosaic #32",
        "Color filter",
        "Color filter > Brightness/Contrast #6 F5",
        "Color filter > Channels",
        "Color filter > Channels > Green<->Blue #3",
        "Color filter > Channels > RGB<->BRG #2",
        "Color filter > Channels > RGB<->GBR #1",
        "Color filter > Channels > Red<->Blue #5",
        "Color filter > Channels > Red<->Green #4",
        "Color filter > Chromatic Aberration #56",
        "Color filter > Color balance #41",
        "Color filter > Color with gradient #40",
        "Color filter > Dye #51",
        "Color filter > Gamma correction #9 F6",
        "Color filter > Hue/Saturation/Brightness #8",
        "Color filter > Level balance #42",
        "Color filter > Negative #0",
        "Color filter > Poster #11",
        "Color filter > Red/Green/Blue #7 F7",
        "Color filter > Shade curve #39",
        "Color filter > Threshold #10",
        "Deformation filter",
        "Deformation filter > Barrel/Pincushion Correction #55",
        "Deformation filter > Concentric waves #27",
        "Deformation filter > Dent/bump #25",
        "Deformation filter > Even waves #28",
        "Deformation filter > Fisheye perspective #58",
        "Deformation filter > Perspective #50",
        "Deformation filter > Warp #26",
        "Distortion filter",
        "Distortion filter > Add noise #23",
        "Distortion filter > Diffuse #24",
        "Distortion filter > Local maximum #20",
        "Distortion filter > Local minimum #21",
        "Distortion filter > Median blur #19",
        "Distortion filter > Noise reduction #53",
        "Distortion filter > Noise reduction (selective) #54",
        "Distortion filter > Remove spots #22",
        "Other filters",
        "Other filters > Flip page #37",
        "Other filters > Highlight #45",
        "Other filters > User filter #35",
        "Sharpen filter",
        "Sharpen filter > Sharpen #57",
        "Sharpen filter > Unsharp mask #12",
        "Soften filter",
        "Soften filter > Camera zoom #17",
        "Soften filter > Gaussian blur #33",
        "Soften filter > Gaussian blur (smart) #14",
        "Soften filter > Motion blur #16",
        "Soften filter > Rotation blur #18",
        "Soften filter > Soft-focus effect #15",
        "Stylization filter",
        "Stylization filter > Bumpmap #44",
        "Stylization filter > Emboss #46",
        "Stylization filter > Find edges #29",
        "Stylization filter > Relief #31",
        "Video filter",
        "Video filter > Deinterlace #30",
    };
    return lines;
}

} // namespace fxmenu
