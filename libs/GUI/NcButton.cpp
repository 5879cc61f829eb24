/*
 * Moves, shows and hit-tests buttons through their plain fields; nothing is repainted here.
 */
#include "NcButton.h"

void SetButtonPosition(NcButton* button, const GPoint& position)
{
    button->left = position.x;
    button->top = position.y;
}

void SetButtonVisible(NcButton* button, bool visible)
{
    button->visible = visible;
}

// Right and bottom edges are exclusive: left 10 with width 5 covers x 10 to 14.
bool ButtonContains(const NcButton* button, const GPoint& point)
{
    return button->visible && point.x >= button->left && point.x < button->left + button->width &&
           point.y >= button->top && point.y < button->top + button->height;
}
