// Stores a screen capture as the next numbered file "Screenshot<nnn>.<ext>" of a folder.
#pragma once
#include "GFileName.h"
#include "GImageFormat.h"
#include "GString.h"
#include "wintypes.h"

class LoaderSrv;
namespace BV
{
class Picture;
}

// The file name after the highest number among the folder's files that begin with prefix
// (case-sensitive; every digit behind the prefix is read, so the count goes on past 999).
// Numbers are written with at least three digits; the first is 2, as the capture numbered 1 is
// the untitled picture on the screen.
GFileName NextScreenshotName(const GFileName& folder, const GString& prefix, const GString& extension);

// Names the picture after the next free capture number in the folder and saves it there in the
// format. A missing folder or a failed save brings the window to the front and shows an error
// box. Nothing without a picture.
void SaveScreenshot(HWND window, BV::Picture* picture, GImageFormat format, const GFileName& folder,
                    LoaderSrv& loader);
