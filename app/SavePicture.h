// The one road by which a picture under the user's control is written: save, save as, the picture
// window's question whether to save changes and the save-copy command all come here. The loader
// service writes the bytes; this decides the name, the format, the options, what is asked and
// what the picture remembers afterwards.
#pragma once
#include "GFileName.h"
#include "GImageFormat.h"

class TMainForm;
namespace BV
{
class Picture;
}

// The picture kinds written flattened (Picture::GetKind): the two layout pictures and the picture
// handed over by the sibling program. The others go through the overwrite-or-copy rule.
enum : unsigned char
{
    kPictureKindLayoutAlpha = 1,
    kPictureKindLayoutBackground = 2,
    kPictureKindHandedOver = 5,
};

// How SavePicture treats the name it is given.
enum : unsigned char
{
    kSaveUnderName = 0, // save as: the name as given
    kSaveAsCopy = 1,    // always the copy name, without asking
    kSaveAsk = 2,       // ask whether to overwrite the file or create a copy
};

// Results of the saves.
enum : unsigned char
{
    kSaveDone = 0,
    kSaveFailed = 3,
    kSaveCancelled = 4,
};

// The question's id under which a ticked "Do not display message again" keeps the answer.
constexpr int kOverwriteQuestionId = 1;

// Writes the picture. The kinds written flattened are flattened in a copy, so the open picture
// keeps its layers whatever happens; a copy that cannot be made is reported and nothing is
// written. With remember, a successful save gives the picture the name (the copy name when the
// copy branch was taken) and the format; a failed or cancelled one leaves both. A format that
// cannot be written turns into SavePictureAs.
unsigned char SavePicture(TMainForm& form, BV::Picture* picture, const GFileName& name, GImageFormat format,
                          unsigned char mode, bool remember);
// SavePicture on the picture's own name and format, remembering.
unsigned char SavePictureInPlace(TMainForm& form, BV::Picture* picture, unsigned char mode);
// Asks for name and format in the save dialog, then SavePicture under that name; kSaveFailed when
// the dialog cannot be made, kSaveCancelled when the user cancels it.
unsigned char SavePictureAs(TMainForm& form, BV::Picture* picture);
// Saves a copy for the web: a picture with objects asks whether to merge them (in a copy) or leave
// them out; the JPEG wizard chooses the quality, then the save dialog the name, JPEG preselected.
// The picture keeps its own name, format and modified flag; a failed write is reported here.
unsigned char SavePictureForWeb(TMainForm& form, BV::Picture* picture);
// "Error while saving! Image has not been saved."
void ShowSaveErrorBox();

// The name of the copy: "_" and the copy word after the title, folder and extension kept. The
// name itself when its title already ends so (exactly, case counts).
GFileName CopyFileName(const GFileName& name);
