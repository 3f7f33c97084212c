#pragma once

#include <QDialog>

/// The base of every window of the program. Each form puts its texts in the current language
/// in ApplyLanguage, which runs once after construction and again after every language switch.
class TVelForm : public QDialog
{
    Q_OBJECT

public:
    explicit TVelForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    /// Sets every caption of the form in the current language; safe to run any number of times.
    virtual void ApplyLanguage() {}
};
