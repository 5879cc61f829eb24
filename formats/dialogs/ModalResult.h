// The answers of a modal form.
#pragma once

enum TModalResult : int
{
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2
};
