// Lists the pictures open in the main window in a file list: one entry per picture window, in
// window order, each with a thumbnail rendered from the picture in memory. The print layout and
// the panorama dialog show the open pictures beside their files this way.
#pragma once
#include "GPoint.h"

class TFileListView;

void AddOpenPicturesToView(TFileListView* list);

// The thumbnail size of a picture in a box: scaled to fit when it is wider or higher than the
// box (integer arithmetic), then cut to the box and at least 1 x 1.
GPoint OpenPictureThumbnailSize(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);
