#pragma once

#include <QString>

class QWidget;
class TAppIni;

/// Stores the window's place under the prefix; a maximised window keeps the rectangle it
/// returns to when restored down.
/// @return true when the settings file holds the new values
bool SaveFormPlacement(TAppIni& ini, const QWidget& form, bool positionOnly, const QString& prefix);
/// Applies the stored place as it is; pulling the window back into the work area is left to
/// the window's show.
void RestoreFormPlacement(const TAppIni& ini, QWidget& form, bool positionOnly,
                          const QString& prefix);
