/*
 * Takes over both images and frees them with itself.
 */
#include "GBorderPhases.h"

GBorderPhases::GBorderPhases(GBitmap* active, GBitmap* inactive) : m_active(active), m_inactive(inactive) {}

GBorderPhases::~GBorderPhases() = default;
