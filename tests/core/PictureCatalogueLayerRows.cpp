#include "PictureCatalogueRows.h"
#include "PictureCommands.h"

namespace catalogue
{

std::vector<CommandRow> LayerCommandRows()
{
    return {};
}

} // namespace catalogue
