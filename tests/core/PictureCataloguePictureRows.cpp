#include "PictureCatalogueRows.h"
#include "PictureCommands.h"

namespace catalogue
{

std::vector<CommandRow> PictureCommandRows()
{
    return {};
}

} // namespace catalogue
