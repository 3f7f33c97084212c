#pragma once

#include <QtGlobal>

// Pieces the main-window tests share.

/// Makes the program's icons available; the resource lives in the interface library.
inline void InitResources()
{
    Q_INIT_RESOURCE(dawnbell);
}
