// The colours of the skin that windows paint their own areas with: dialog and tool-bar backgrounds,
// the picture area, the browsers and the menu buttons. There is exactly one, g_skinColors, which
// exists before any other static object of the program is made; the start-up reads it from the
// skins folder before any window is made.
#pragma once
#include "GColor.h"
#include "GFileName.h"

// Indexes of SkinColors.
enum SkinColor
{
    kDialogBgColor = 0,    // skinned forms and dialogs
    kMainTbBgColor,        // main tool bar
    kPicFrameOutsideColor, // around the picture in picture windows
    kPicFramePanelColor,   // picture-window panel
    kFxBrowserBgColor,     // effect and picture browsers
    kToolParamsTbBgColor,  // tool-option bar
    kMenuBtnBgNormalColor, // menu buttons
    kMenuBtnBgMouseOverColor,
    kMenuBtnBgClickedColor,
    kMenuBtnBorderColor,
    kMenuBtnTextColor,
    kSkinColorCount
};

class SkinColors
{
  public:
    // Every colour black with alpha 0 until read.
    SkinColors() = default;

    // Sets every colour from "General.skin" in the folder (ending in a separator), each with its
    // built-in default; a missing or broken file leaves all of them at their defaults, and a broken
    // one is named on the error output.
    void Read(const GFileName& skinsFolder);

    GColor& operator[](SkinColor index) { return m_colors[index]; }
    const GColor& operator[](SkinColor index) const { return m_colors[index]; }

  private:
    GColor m_colors[kSkinColorCount];
};

extern SkinColors g_skinColors;
