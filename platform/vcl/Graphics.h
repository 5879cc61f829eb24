// The class library's drawing classes in one include.
#pragma once
#include "EInvalidGraphic.h"
#include "TBitmap.h"
#include "TBrush.h"
#include "TCanvas.h"
#include "TColor.h"
#include "TFont.h"
#include "TGraphic.h"
#include "TPen.h"
#include "TRect.h"
