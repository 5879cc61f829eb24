/*
 * Fixes the shift at 8, so each block side is 1 << 8 = 256 pixels.
 */
#include "PictureView.h"

PictureView::PictureView() : m_blockShift(8), m_blockSize(1 << 8, 1 << 8) {}

PictureView::~PictureView() = default;
