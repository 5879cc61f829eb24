/*
 * Fixes the base container's last argument at 1, adding no state.
 */
#include "GcFrame.h"

GcFrame::GcFrame(GcComponent* owner) : GcContainer(owner, nullptr, 1) {}

GcFrame::~GcFrame() = default;
