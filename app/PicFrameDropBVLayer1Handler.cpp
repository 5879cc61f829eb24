/*
 * Names one clipboard format and forwards its drops to the frame; without a frame Drop returns
 * false.
 */
#include "PicFrameDropBVLayer1Handler.h"

#include "TPicFrame.h"

GClipboardFormat PicFrameDropBVLayer1Handler::GetFormat()
{
    return TPicFrame::kDropLayerFormat;
}

bool PicFrameDropBVLayer1Handler::Drop(void* data, size_t length, const POINTL* point)
{
    return m_frame && m_frame->DropData(TPicFrame::kDropLayerFormat, data, length, point);
}
