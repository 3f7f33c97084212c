#include "forms/FormPlacement.h"

#include "app/AppIniClass.h"

#include <QWidget>

bool SaveFormPlacement(TAppIni& ini, const QWidget& form, bool positionOnly, const QString& prefix)
{
    TPlacementRecord record;
    record.Maximised = form.isMaximized();
    // Top and Left are the outer corner (what move() takes), Height and Width the client size
    // (what resize() takes), so a restore puts the window back exactly.
    const QPoint frameOffset = form.geometry().topLeft() - form.pos();
    const QRect client = record.Maximised ? form.normalGeometry() : form.geometry();
    record.Top = client.top() - frameOffset.y();
    record.Left = client.left() - frameOffset.x();
    record.Height = client.height();
    record.Width = client.width();
    return ini.SaveFormPlacement(record, positionOnly, prefix);
}

void RestoreFormPlacement(const TAppIni& ini, QWidget& form, bool positionOnly,
                          const QString& prefix)
{
    const TPlacementRecord current{form.y(), form.x(), form.height(), form.width(),
                                   form.isMaximized()};
    // A window without hints of its own gets the desktop's usual buttons, maximise among them.
    const Qt::WindowFlags flags = form.windowFlags();
    const bool canMaximise =
        !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowMaximizeButtonHint);
    const TPlacementRecord placed =
        ini.RestoreFormPlacement(current, positionOnly, prefix, canMaximise);
    if (!current.Maximised) {
        form.move(placed.Left, placed.Top);
        form.resize(placed.Width, placed.Height);
    }
    if (!positionOnly)
        form.setWindowState(placed.Maximised ? (form.windowState() | Qt::WindowMaximized)
                                             : (form.windowState() & ~Qt::WindowMaximized));
}
