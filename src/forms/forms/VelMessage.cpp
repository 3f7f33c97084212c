/*
 * Shows the program's messages in its own dialog, picks files through the desktop's file dialogs,
 * and reports fatal errors in the desktop's box. TVelDialogs::Run builds a TVelMessageForm through
 * MakeForm, so the form is translated before Execute runs. Execute skips remembered keys, places
 * the dialog over its owner and runs it modally while a one-second timer counts OK down. It stores
 * the key when the box is ticked. TStayOnTopPause and ShowSystemError take the stay-on-top style
 * from other windows while a dialog is open and give it back afterwards.
 */
#include "forms/VelMessage.h"

#include "app/AppIniClass.h"
#include "lang/VelLanguages.h"
#include "support/VelLib.h"
#include "support/VelLibLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

QRect Scaled(int left, int top, int width, int height)
{
    return {ScaleValue(left), ScaleValue(top), ScaleValue(width), ScaleValue(height)};
}

QString ApplicationTitle()
{
    return ProductName() + u' ' + GetProductVersion();
}

/// Takes the stay-on-top style from a window while a dialog over it is open, so the dialog
/// cannot end up behind it, and gives the style back afterwards.
class TStayOnTopPause
{
public:
    // Only a shown window that stays on top is remembered, so the destructor gives the style back
    // only to a window it took it from.
    explicit TStayOnTopPause(QWidget* window)
    {
        if (window && window->isVisible() &&
            window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            fWindow = window;
            SetStayOnTop(window, false);
        }
    }
    ~TStayOnTopPause()
    {
        if (fWindow)
            SetStayOnTop(fWindow, true);
    }
    TStayOnTopPause(const TStayOnTopPause&) = delete;
    TStayOnTopPause& operator=(const TStayOnTopPause&) = delete;

    static void SetStayOnTop(QWidget* window, bool stayOnTop)
    {
        // Changing the flags of a shown window hides it; it comes back where it was.
        const bool wasVisible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
        if (wasVisible)
            window->show();
    }

private:
    // Guarded, so a window destroyed while the dialog is open is not touched again.
    QPointer<QWidget> fWindow;
};

} // namespace

QString CutToFourLines(const QString& text)
{
    int breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // Example: for a, b, c, d and e on five lines, the fourth break (the one before e) ends
        // the text after d; a CR LF pair counts as one break.
        if (++breaks == 4)
            return text.left(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
    }
    return text;
}

TVelMessageForm::TVelMessageForm(QWidget* owner)
    : TVelDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                            Qt::WindowStaysOnTopHint)
{
    WriteLog(QStringLiteral("Message Form Create"));
    setWindowTitle(ApplicationTitle());
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QFont formFont = font();
    formFont.setPixelSize(ScaleValue(11));
    setFont(formFont);

    shpBottom = new QFrame(this);
    shpBottom->setGeometry(Scaled(0, 72, 482, 50));
    shpBottom->setAutoFillBackground(true);
    shpBottom->setBackgroundRole(QPalette::Button);

    imgInfo = new QLabel(this);
    imgInfo->setGeometry(Scaled(18, 18, 32, 32));
    imgInfo->setCursor(Qt::PointingHandCursor);

    lblInfo = new QLabel(QStringLiteral("Info"), this);
    lblInfo->setGeometry(Scaled(64, 8, 393, 52));
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setGeometry(Scaled(306, 84, 75, 25));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(Scaled(386, 84, 75, 25));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    chkNeverAsk = new QCheckBox(QStringLiteral("Don't show again"), this);
    chkNeverAsk->move(ScaleValue(20), ScaleValue(89));
    chkNeverAsk->setFixedWidth(ScaleValue(237));
    chkNeverAsk->setAutoFillBackground(false);

    tmrOk = new QTimer(this);
    tmrOk->setInterval(1000);
    connect(tmrOk, &QTimer::timeout, this, &TVelMessageForm::tmrOkTimer);

    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, chkNeverAsk);
    // At scale 1 the client becomes 386 + 75 + 21 = 482 wide and 84 + 25 + 13 = 122 high, the
    // right and bottom edges of shpBottom.
    FitClientToButton(btnCancel, 13, 21);
}

void TVelMessageForm::ApplyLanguage()
{
    TVelForm::ApplyLanguage();
    // OkText is kept so the timer and Execute can rebuild the caption with or without the count.
    OkText = Lang().Translate(15, QStringLiteral("OK"));
    // A dialog counting down keeps its count in the new words.
    btnOk->setText(tmrOk->isActive()
                       ? OkText + QStringLiteral(" (") + QString::number(CountdownSeconds) + u')'
                       : OkText);
    btnCancel->setText(Lang().Translate(16, QStringLiteral("Cancel")));
    chkNeverAsk->setText(Lang().Translate(178, QStringLiteral("Don't show again")));
}

bool TVelMessageForm::Execute(const QString& text, bool hasCancel, TMessageKind kind, QString key,
                              TAppIni* ini)
{
    // Reset on each call, so a reused form counts a full minute again.
    CountdownSeconds = 60;
    QStringList remembered = ini ? ini->ReadList(Setting::ExceptMessage) : QStringList();
    // Kept as the settings store keeps it: a line break would end the value in the file.
    key = EscapeLineBreaks(key.isEmpty() ? text : key);
    // A remembered key answers OK at once: nothing is shown and no sound is made.
    if (remembered.contains(key, Qt::CaseInsensitive))
        return true;

    const QStyle::StandardPixmap icon = kind == TMessageKind::Warning ? QStyle::SP_MessageBoxWarning
                                        : kind == TMessageKind::Error
                                            ? QStyle::SP_MessageBoxCritical
                                            : QStyle::SP_MessageBoxQuestion;
    imgInfo->setPixmap(style()->standardIcon(icon).pixmap(imgInfo->size()));
    QApplication::beep();

    // The owner is the top-level window of the parent; the pause lasts until Execute returns,
    // across exec().
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const TStayOnTopPause ownerPause(owner);
    if (owner && owner->isVisible()) {
        const QRect place = owner->frameGeometry();
        move(place.left() + (place.width() - width()) / 2,
             place.top() + (place.height() - height()) / 2);
    } else {
        CenterFormOnWorkArea(this);
    }

    lblInfo->setText(CutToFourLines(text));
    btnOk->setText(OkText);
    fHasCancel = hasCancel;
    if (!hasCancel) {
        // Without Cancel, OK takes Cancel's place at the right; Cancel stays hidden for the rest
        // of this form's life, which in Run is a single message.
        btnOk->setGeometry(btnCancel->geometry());
        btnCancel->hide();
    }

    tmrOk->start();
    // Accepted comes from OK, Enter, the self-pressed OK and Esc without Cancel; Cancel, Esc with
    // Cancel and the close button give Rejected.
    const int answer = exec();
    tmrOk->stop();

    // The key is stored whatever the answer, so a question once answered with Cancel is afterwards
    // answered with OK without being shown.
    if (chkNeverAsk->isChecked() && ini) {
        remembered.append(key);
        if (!ini->WriteList(Setting::ExceptMessage, remembered))
            WriteLog(QStringLiteral("Could not remember the message key %1").arg(key));
    }
    return answer == QDialog::Accepted;
}

void TVelMessageForm::tmrOkTimer()
{
    // Example: starting from 60, the first tick shows "OK (59)"; the sixtieth tick reaches 0,
    // restores the plain caption and accepts.
    --CountdownSeconds;
    if (CountdownSeconds > 0) {
        btnOk->setText(OkText + QStringLiteral(" (") + QString::number(CountdownSeconds) + u')');
        return;
    }
    btnOk->setText(OkText);
    accept();
}

void TVelMessageForm::resizeEvent(QResizeEvent* event)
{
    TVelDialog::resizeEvent(event);
    // FitClientToButton resizes only when the size differs, so the resize it causes ends here
    // without another.
    FitClientToButton(btnCancel, 13, 21);
}

void TVelMessageForm::showEvent(QShowEvent* event)
{
    TVelDialog::showEvent(event);
    // The place chosen in Execute may reach past the work area; it is pulled back once the frame
    // is known.
    KeepFormOnScreen(this);
}

void TVelMessageForm::keyPressEvent(QKeyEvent* event)
{
    // Without Cancel, Esc answers like OK: there is no other answer to give.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !fHasCancel) {
        accept();
        return;
    }
    TVelDialog::keyPressEvent(event);
}

bool TVelDialogs::Run(const QString& text, bool hasCancel, TMessageKind kind, const QString& key)
{
    // The dialog may outlive its owner's wish to keep it: the program can end while it waits.
    QPointer<TVelMessageForm> form =
        MakeForm<TVelMessageForm>(QApplication::activeWindow()).release();
    const bool result = form->Execute(text, hasCancel, kind, key, fIni);
    // The form is a child of the active window, which may delete it while it waits; the guarded
    // pointer is then null and this delete does nothing.
    delete form.data();
    return result;
}

void TVelDialogs::ShowWarning(const QString& text)
{
    Run(text, false, TMessageKind::Warning, QString());
}

void TVelDialogs::ShowError(const QString& text)
{
    Run(text, false, TMessageKind::Error, QString());
}

bool TVelDialogs::Confirm(const QString& text, const QString& key)
{
    return Run(text, true, TMessageKind::Question, key);
}

QString TVelDialogs::ChooseFileToOpen(QWidget* parent, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

QString TVelDialogs::ChooseFileToSave(QWidget* parent, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, QString(), folder, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void ShowSystemError(const QString& text)
{
    QWidget* active = QApplication::activeWindow();
    std::vector<QPointer<QWidget>> onTop;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Each visible stay-on-top window loses the style so the box can come above it; the
        // guarded list gives the style back only to windows still alive.
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            onTop.emplace_back(window);
            TStayOnTopPause::SetStayOnTop(window, false);
        }
    }
    // The active window is raised before the box and again after it, so the box opens over it and
    // focus returns to it.
    BringWindowToFront(active);
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, active);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    for (const auto& window : onTop)
        if (window)
            TStayOnTopPause::SetStayOnTop(window, true);
    BringWindowToFront(active);
}
