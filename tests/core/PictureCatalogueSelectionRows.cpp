#include "PictureCatalogueRows.h"
#include "PictureCommands.h"

namespace catalogue
{

std::vector<CommandRow> SelectionCommandRows()
{
    return {};
}

} // namespace catalogue
