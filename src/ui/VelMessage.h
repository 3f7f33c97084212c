#pragma once

#include "ui/VelForms.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class TAppIni;

/// The kind of a message, which decides its icon and system sound.
enum class TMessageKind
{
    Warning,
    Error,
    Question
};

/// The program's own message box: an icon and a message of at most four lines, OK (and Cancel
/// for questions), a "Don't show again" box remembered in the settings, and an OK that presses
/// itself after a minute so that an unattended dialog never blocks the alarm clock for long.
class TVelMessageForm : public TVelForm
{
    Q_OBJECT

public:
    explicit TVelMessageForm(QWidget* owner = nullptr);

    void ApplyLanguage() override;

    /// Shows the text modally, unless its key (the text itself when empty) is remembered in
    /// "ExceptMessage" of the settings; ini may be null, then nothing is remembered.
    /// @return true for OK, for the self-pressed OK and for a remembered key
    bool Execute(const QString& text, bool hasCancel, TMessageKind kind, QString key, TAppIni* ini);

    /// Seconds left before OK presses itself.
    int CountdownSeconds = 60;
    /// The translated caption of OK.
    QString OkText;

    QLabel* imgInfo;
    QLabel* lblInfo;
    QFrame* shpBottom;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QCheckBox* chkNeverAsk;
    QTimer* tmrOk;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tmrOkTimer();

    bool fHasCancel = true;
};

/// @return the text cut just before its fourth line break, so that at most four lines remain
QString CutToFourLines(const QString& text);

/// Sets the settings store whose "ExceptMessage" list remembers the answered messages; null
/// (the start) remembers nothing.
void SetMessageSettings(TAppIni* ini);
/// Warns the user in the program's message dialog over the active window.
void ShowWarning(const QString& text);
/// Reports an error in the program's message dialog over the active window.
void ShowError(const QString& text);
/// Asks with OK and Cancel; key names the question for "Don't show again" (empty: the text).
/// @return true for OK, also when the question is remembered and not shown
bool Confirm(const QString& text, const QString& key = QString());
/// Shows the desktop's own error box, for failures the program's windows may not survive.
void ShowSystemError(const QString& text);
