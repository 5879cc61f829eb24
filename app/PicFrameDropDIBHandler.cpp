/*
 * Names the bitmap format and forwards its drops to the frame; without one Drop returns false.
 */
#include "PicFrameDropDIBHandler.h"

#include "TPicFrame.h"

GClipboardFormat PicFrameDropDIBHandler::GetFormat()
{
    return TPicFrame::kDropBitmapFormat;
}

bool PicFrameDropDIBHandler::Drop(void* data, size_t length, const POINTL* point)
{
    return m_frame && m_frame->DropData(TPicFrame::kDropBitmapFormat, data, length, point);
}
