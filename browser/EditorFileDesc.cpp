/*
 * Supplies the texts and the empty bitmap for a picture that is open in the program, from values
 * its owner sets instead of from a file.
 */
#include "EditorFileDesc.h"

#include "Picture.h"
#include "RStr.h"

EditorFileDesc::EditorFileDesc(HDC dc) : FileDescBase(dc) {}

EditorFileDesc::~EditorFileDesc() = default;

// Leaves the owner's picture and sizes alone. Clearing m_infoNotRead is what lets GetInfoTip go
// beyond the bare name.
void EditorFileDesc::ReadInfo()
{
    m_iconIndex = 0;
    m_dateText.Clear();
    m_sizeText.Clear();
    m_folder = false;
    m_picture = true;
    m_jpeg = false;
    m_infoNotRead = false;
}

bool EditorFileDesc::MakeThumbnail(int width, int height)
{
    if (m_bitmap)
        return false;
    return CreateThumbnailBitmap(width, height);
}

void EditorFileDesc::SetPictureSize(int width, int height)
{
    m_thumbnail.width = width;
    m_thumbnail.height = height;
}

void EditorFileDesc::SetThumbnailSize(int width, int height)
{
    m_thumbnail.previewWidth = width;
    m_thumbnail.previewHeight = height;
}

GString EditorFileDesc::GetMediaText() const
{
    if (!m_pictureRef)
        return GString();
    return GetStripText();
}

GString EditorFileDesc::GetStripText() const
{
    GString text;
    // The colour part is fixed, so 800 by 600 always gives 800x600x16M.
    text.Format("%dx%dx%s", m_thumbnail.width, m_thumbnail.height, "16M");
    return text;
}

GString EditorFileDesc::GetInfoTip() const
{
    GString tip = m_name;
    if (m_infoNotRead)
        return tip;
    tip += "\n [ Geöffnet ]";
    // The size comes from the owner's numbers and can show without a picture; the resolution below
    // needs the picture itself.
    if (m_thumbnail.width != 0 || m_thumbnail.height != 0)
    {
        tip += "\n";
        tip += GetStripText();
    }
    if (m_pictureRef)
    {
        tip += "\n";
        tip += ResolutionLine(m_pictureRef->GetResolutionX(), m_pictureRef->GetResolutionY());
        tip += " ";
        tip += LoadRStrGString(50371);
    }
    return tip;
}
