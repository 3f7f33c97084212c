#pragma once

#include "forms/VelForms.h"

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
class TVelMessageForm : public TVelDialog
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

/// What the windows tell the user and ask of them: warnings, errors, questions and the files
/// to open or save. The program answers with its own message dialog and the desktop's file
/// dialogs; tests answer in their place.
class TDialogs
{
public:
    TDialogs() = default;
    TDialogs(const TDialogs&) = delete;
    TDialogs& operator=(const TDialogs&) = delete;
    virtual ~TDialogs() = default;

    /// Warns the user over the active window.
    virtual void ShowWarning(const QString& text) = 0;
    /// Reports an error over the active window.
    virtual void ShowError(const QString& text) = 0;
    /// Asks with OK and Cancel; key names the question for "Don't show again" (empty: the text).
    /// @return true for OK, also when the question is remembered and not shown
    virtual bool Confirm(const QString& text, const QString& key) = 0;
    /// @return the existing file the user chose to open, or empty
    virtual QString ChooseFileToOpen(QWidget* parent, const QString& folder,
                                     const QString& filter) = 0;
    /// @return the file the user chose to write, or empty; an existing file is not questioned
    virtual QString ChooseFileToSave(QWidget* parent, const QString& folder,
                                     const QString& filter) = 0;
};

/// The program's own dialogs; "Don't show again" is remembered in the settings store.
class TVelDialogs final : public TDialogs
{
public:
    /// ini may be null: then no answer is remembered.
    explicit TVelDialogs(TAppIni* ini) : fIni(ini) {}

    void ShowWarning(const QString& text) override;
    void ShowError(const QString& text) override;
    bool Confirm(const QString& text, const QString& key) override;
    QString ChooseFileToOpen(QWidget* parent, const QString& folder,
                             const QString& filter) override;
    QString ChooseFileToSave(QWidget* parent, const QString& folder,
                             const QString& filter) override;

private:
    bool Run(const QString& text, bool hasCancel, TMessageKind kind, const QString& key);

    TAppIni* fIni;
};

/// Shows the desktop's own error box, for failures the program's windows may not survive.
void ShowSystemError(const QString& text);
