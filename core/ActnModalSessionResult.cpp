/*
 * Records a whole-picture change as one undo step: the snapshot passed in is handed on as the
 * earlier state, and further states are written from and read into the entire picture.
 */
#include "ActnModalSessionResult.h"

#include "GTmpFileStream.h"
#include "Picture.h"

ActnModalSessionResult::ActnModalSessionResult(BV::Picture* picture, GTmpFileStream* snapshot,
                                               const GString& name)
    : BackupPictureAction(picture), m_snapshot(snapshot), m_name(name)
{
}

ActnModalSessionResult::~ActnModalSessionResult() = default;

OperationTargetRects ActnModalSessionResult::GetTargetRects() const
{
    OperationTargetRects rects;
    rects[otPicture] = ClipRect();
    return rects;
}

std::unique_ptr<GTmpFileStream> ActnModalSessionResult::GetSessionStream()
{
    // Leaves m_snapshot null, so a second call returns null.
    return std::move(m_snapshot);
}

bool ActnModalSessionResult::WriteState(GStream& stream)
{
    return m_picture->Write(stream);
}

bool ActnModalSessionResult::ReadState(GStream& stream)
{
    return m_picture->Read(stream);
}
