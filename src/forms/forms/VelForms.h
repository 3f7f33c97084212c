#pragma once

#include "forms/VelLibWindows.h"

#include <QDialog>
#include <QFontDatabase>
#include <QString>
#include <memory>
#include <utility>

class QAbstractButton;

/// What every window of the program shares, whatever kind of window it is. Each form puts its
/// texts in the current language in ApplyLanguage, which runs once after construction (create
/// forms with MakeForm) and again after every language switch.
class TVelForm
{
public:
    /// window is the form itself, as the widget it also is.
    explicit TVelForm(QWidget& window) : fWindow(window) {}
    TVelForm(const TVelForm&) = delete;
    TVelForm& operator=(const TVelForm&) = delete;
    virtual ~TVelForm() = default;

    /// Sets every caption of the form in the current language; safe to run any number of times.
    /// The base picks a font family that can show the current language; overrides call it first.
    virtual void ApplyLanguage();

    /// Makes the client area end the scaled margins below and to the right of the button; a
    /// form already of that size is left untouched, so resize handlers may call it freely.
    void FitClientToButton(const QAbstractButton* button, int bottomMargin, int rightMargin);

private:
    QWidget& fWindow;
};

/// A form that is a dialog: it is shown for a while and answered (Enter, Esc).
class TVelDialog : public QDialog, public TVelForm
{
    Q_OBJECT

public:
    explicit TVelDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};

/// Creates a form and translates it. A virtual call in a base constructor cannot reach the
/// derived class, so the translation runs here, once the whole form exists.
template <class TForm, class... TArgs> std::unique_ptr<TForm> MakeForm(TArgs&&... args)
{
    auto form = std::make_unique<TForm>(std::forward<TArgs>(args)...);
    form->ApplyLanguage();
    return form;
}

/// @return the writing system a loaded language needs beyond Latin, by the code of its file:
/// Japanese for "jp", simplified Chinese for "cn", traditional Chinese for "tw"; else Any
QFontDatabase::WritingSystem LanguageWritingSystem(const QString& languageCode);
/// @return the writing system of a Windows language identifier: traditional Chinese for 4 and
/// 1028, Japanese for 17 and 1041, simplified Chinese for 2052; else Any
QFontDatabase::WritingSystem LanguageWritingSystem(int languageId);
/// Runs ApplyLanguage on every window of the program that is a TVelForm, shown or hidden, the
/// first one given ahead of the others, and repaints each. A failure in one window ends the
/// round: the windows after it keep their texts, the program goes on.
void ApplyLanguageToForms(QWidget* first = nullptr);
/// @return the family of the desktop's general font when it covers the writing system, else
/// the first installed family that does; the general font when none does
QString FontFamilyForWritingSystem(QFontDatabase::WritingSystem system);
