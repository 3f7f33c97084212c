#include "ui/VelForms.h"

TVelForm::TVelForm(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}
