#pragma once

#include "platform/Display.h"

#include <QtGlobal>

// Pieces the main-window tests share.

/// Makes the program's icons available; the resource lives in the interface library.
inline void InitResources()
{
    Q_INIT_RESOURCE(dawnbell);
}

/// A display with no screen to wake and no other window to hand the focus back to.
class TNoDisplayServer : public DisplayServer
{
public:
    void WakeScreen() override {}
    void NudgePointer() override {}
    WindowId ActiveWindow() const override { return 0; }
    void ActivateWindow(WindowId) override {}
};
