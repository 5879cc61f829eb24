/*
 * Passes the size to the plain picture and adds no state.
 */
#include "GcEditorPicture.h"

GcEditorPicture::GcEditorPicture(const GPoint& size) : Picture(size) {}

GcEditorPicture::~GcEditorPicture() = default;
