#include "ActnModalSessionResult.h"

#include "GTmpFileStream.h"
#include "Picture.h"

ActnModalSessionResult::ActnModalSessionResult(BV::Picture* picture, GTmpFileStream* snapshot,
                                               const GString& name)
    : BackupPictureAction(picture), m_snapshot(snapshot), m_name(name)
{
}

ActnModalSessionResult::~ActnModalSessionResult()
{
    delete m_snapshot;
}

OperationTargetRects ActnModalSessionResult::GetTargetRects() const
{
    OperationTargetRects rects;
    rects[otPicture] = ClipRect();
    return rects;
}

GTmpFileStream* ActnModalSessionResult::GetSessionStream()
{
    GTmpFileStream* snapshot = m_snapshot;
    m_snapshot = nullptr;
    return snapshot;
}

bool ActnModalSessionResult::WriteState(GStream& stream)
{
    return m_picture->Write(stream);
}

bool ActnModalSessionResult::ReadState(GStream& stream)
{
    return m_picture->Read(stream);
}
