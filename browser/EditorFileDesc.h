// The description of a picture that is open in the program, for the lists of open pictures: its
// owner sets the name, the picture and its size, and renders the thumbnail into the bitmap made
// here.
#pragma once
#include "FileDescBase.h"
#include "Thumbnail.h"

namespace BV
{
class Picture;
}

class EditorFileDesc : public FileDescBase
{
  public:
    explicit EditorFileDesc(HDC dc);
    ~EditorFileDesc() override;

    void ReadInfo() override;
    // Only makes the empty bitmap (false when it exists already): the owner draws into it and
    // sets the thumbnail size.
    bool MakeThumbnail(int width, int height) override;
    GString GetMediaText() const override;
    GString GetDescription() const override { return m_description; }
    GString GetInfoTip() const override;
    const Thumbnail* GetHeader() const override { return &m_thumbnail; }

    // The picture (not owned); none until the owner sets it.
    BV::Picture* GetPicture() const { return m_pictureRef; }
    void SetPicture(BV::Picture* picture) { m_pictureRef = picture; }
    // The picture's size, and the size of the thumbnail the owner rendered.
    void SetPictureSize(int width, int height);
    void SetThumbnailSize(int width, int height);
    void SetDescription(const GString& description) { m_description = description; }

  protected:
    GString GetStripText() const override;

  private:
    BV::Picture* m_pictureRef = nullptr;
    Thumbnail m_thumbnail;
};
