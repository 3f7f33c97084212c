#pragma once

#include <QList>

class QMenu;
class QMenuBar;

/// Gives every caption of the menu bar and of each menu (submenus too) an access key of its
/// own within its menu: the first letter of a word not yet taken there, else any free letter
/// or digit. Captions that carry one already keep it, so translations may choose their own.
void AssignMenuAccelerators(QMenuBar* bar, const QList<QMenu*>& menus);
