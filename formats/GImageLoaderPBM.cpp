/*
 * Picks the bitmap variant of the shared PNM loader.
 */
#include "GImageLoaderPBM.h"

GImageLoaderPBM::GImageLoaderPBM() : GImageLoaderPNM(PnmBitmap) {}
