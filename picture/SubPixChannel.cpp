/*
 * Passes format and size on to BasePixMap and adds nothing.
 */
#include "SubPixChannel.h"

SubPixChannel::SubPixChannel(short format, const GPoint& size) : BasePixMap(format, size) {}

SubPixChannel::~SubPixChannel() = default;
