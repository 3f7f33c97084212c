/*
 * Builds the alarm editor dialog and the helpers it shares. The free helpers convert between
 * chrono local days and QDate, find the first line tag a text contains, and strip control
 * characters from a text before it is stored. TAlarmDateEdit is a popup date field whose calendar
 * has a Today button and which turns unfinished text into today's date. TAlarmForm creates its
 * controls, wires their signals and places them at fixed scaled coordinates. ApplyLanguage sets
 * every caption and then re-fits the volume row, because caption widths move the slider. Execute
 * copies the alarm in, loads the controls, places the dialog and runs it modally, writing fAlarm
 * back only on OK.
 */
#include "ui/Alarm.h"

#include "alarms/AlarmTexts.h"
#include "alarms/TimeFormat.h"
#include "forms/VelLibWindows.h"
#include "lang/VelLanguages.h"
#include "sound/SoundPlayer.h"
#include "support/Clock.h"
#include "ui/AlarmHelpers.h"
#include "ui/SelectTime.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using namespace std::chrono;
using namespace AlarmFormHelpers;

namespace {

/// @return the widget, named: the components go by their names for accessibility tools and
/// tests
template <class TWidget> TWidget* Named(TWidget* widget, const char* name)
{
    // The name is converted from Latin-1.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QRect Scaled(int left, int top, int width, int height)
{
    // Each of the four values is scaled on its own.
    return {ScaleValue(left), ScaleValue(top), ScaleValue(width), ScaleValue(height)};
}

/// @return "Sound (File, Directory, URL):" in the current language, with its own word spacing,
/// list separator and colon
QString SoundCaption()
{
    const TVelLang& lang = Lang();
    // Any trailing colon is removed from the translated word: for French the spaced " :",
    // otherwise an ASCII or East Asian colon. The caption then adds its own colon after the list.
    QString sound = lang.Translate(20, QStringLiteral("Sound"));
    if (lang.Code == u"fr" && sound.endsWith(QStringLiteral(" :")))
        sound.chop(2);
    else if (sound.endsWith(u':') || sound.endsWith(QChar(0xFF1A)))
        sound.chop(1);
    // East Asian languages put no space before the parenthesis.
    const QString wordSpace = lang.EastAsian ? QString() : QStringLiteral(" ");
    const QString separator = lang.Translate(138, QStringLiteral(", ")).remove(u'"');
    const QString colon = lang.EastAsian       ? QString(QChar(0xFF1A))
                          : lang.Code == u"fr" ? QStringLiteral(" :")
                                               : QStringLiteral(":");
    // English example: "Sound" + " " + "(" + "File, Directory, URL" joined by ", " + ")" + ":"
    // gives "Sound (File, Directory, URL):".
    return sound + wordSpace + u'(' + lang.Translate(13, QStringLiteral("File")) + separator +
           lang.Translate(120, QStringLiteral("Directory")) + separator +
           lang.Translate(121, QStringLiteral("URL")) + u')' + colon;
}

/// @return the editor's time format: hours and minutes in the user's hour style and separator,
/// with the AM/PM designator where the user's format has it
QString EditorTimeFormat(const TTimeFormat& format)
{
    QString separator = QStringLiteral(":");
    const QString& user = format.ShortTimeFormat;
    // The separator is the run of non-letter, non-quote characters after the hour letters, and it
    // is used only when 'm' follows it directly. Example: "h.mm tt" gives "."; "HH 'h' mm" stops
    // at the quote and keeps ":".
    const qsizetype hour = user.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    if (hour >= 0) {
        qsizetype at = hour;
        while (at < user.size() && (user.at(at) == u'h' || user.at(at) == u'H'))
            ++at;
        qsizetype end = at;
        while (end < user.size() && !user.at(end).isLetter() && user.at(end) != u'\'')
            ++end;
        if (end > at && end < user.size() && user.at(end) == u'm')
            separator = user.mid(at, end - at);
    }
    // Uppercase H always means 24-hour hours in a Qt format, so "h" becomes "H".
    if (!format.TwelveHour)
        return format.HourFormat.toUpper() + separator + QStringLiteral("mm");
    const QString time = format.HourFormat + separator + QStringLiteral("mm");
    // "AP" is Qt's uppercase AM/PM marker, placed before or after the time as in the user's
    // format.
    return format.AmPmFirst ? QStringLiteral("AP ") + time : time + QStringLiteral(" AP");
}

/// @return the date format of the editor: the user's short date, with a full year so that a
/// typed date cannot land in the wrong century
QString EditorDateFormat(const TTimeFormat& format)
{
    // An empty user format falls back to the locale's short date format.
    QString text = format.ShortDateFormat.isEmpty() ? QLocale().dateFormat(QLocale::ShortFormat)
                                                    : format.ShortDateFormat;
    // Example: "dd/MM/yy" becomes "dd/MM/yyyy". A format that already has "yyyy" is left as it is.
    if (!text.contains(QStringLiteral("yyyy")))
        text.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return text;
}

/// @return a clock face for the picker button, drawn for the size asked
QIcon ClockIcon(const QColor& color)
{
    QIcon icon;
    // Several pixmap sizes let QIcon pick the nearest one for the size requested.
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The line grows with the size and is at least 1 pixel: 16 gives 1.33 and 48 gives 4.
        QPen pen(color, std::max(1.0, size / 12.0));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QRectF face(size * 0.1, size * 0.1, size * 0.8, size * 0.8);
        painter.drawEllipse(face);
        const QPointF centre = face.center();
        // One hand points up to just below the rim and the other points right. At 16 pixels the
        // face spans 1.6..14.4, so the hands end at y 4.48 and x 11.2.
        painter.drawLine(centre, QPointF(centre.x(), face.top() + size * 0.18));
        painter.drawLine(centre, QPointF(face.right() - size * 0.2, centre.y()));
        // Painting is ended before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

namespace AlarmFormHelpers {

QDate ToQDate(LocalSeconds moment)
{
    // floor<days> drops the time of day before the date is split into its fields.
    const year_month_day date(floor<days>(moment));
    return QDate(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
}

LocalSeconds FromQDate(const QDate& date)
{
    // An invalid date gives a value-initialized LocalSeconds. Otherwise the result is midnight at
    // the start of that date.
    if (!date.isValid())
        return {};
    return local_days(year_month_day(year(date.year()), month(unsigned(date.month())),
                                     day(unsigned(date.day()))));
}

QString AlarmText()
{
    return Lang().Translate(27, QStringLiteral("Alarm"));
}

QString GroupCaption(int id, const QString& english)
{
    // The spaces pad the title inside the group box frame, matching the defaults set in
    // CreateControls.
    return u' ' + Lang().Translate(id, english) + u' ';
}

QString LineTagIn(const QString& text)
{
    // The first tag in this list order wins, not the first by position in the text. An empty
    // string means none was found.
    static const QStringList Tags = {
        QStringLiteral("<AlarmLabel>"),        QStringLiteral("</AlarmLabel>"),
        QStringLiteral("<AlarmSound>"),        QStringLiteral("</AlarmSound>"),
        QStringLiteral("<AlarmSkipDateTime>"), QStringLiteral("</AlarmSkipDateTime>")};
    for (const QString& tag : Tags) {
        if (text.contains(tag))
            return tag;
    }
    return QString();
}

QString StorableText(const QString& text, bool keepLineBreaks)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t code = c.unicode();
        // A valid surrogate pair is copied whole; a lone surrogate is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result += c;
            result += text.at(++i);
            continue;
        }
        if (c.isSurrogate())
            continue;
        // Newline and tab are kept only when keepLineBreaks is true; otherwise they are removed,
        // not replaced. Carriage return is below 0x20 and is always dropped, so "\r\n" leaves
        // "\n".
        if (code == u'\n' || code == u'\t') {
            if (keepLineBreaks)
                result += c;
            continue;
        }
        // C0 controls, DEL and C1 controls are removed. Example: "a\tb\x01" without line breaks
        // gives "ab".
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            continue;
        // The Unicode replacement character is stored as '?'.
        result += code == QChar::ReplacementCharacter ? QChar(u'?') : c;
    }
    return result;
}

} // namespace AlarmFormHelpers

// --- TAlarmDateEdit ---

namespace {

/// The date field's calendar with a Today button under the month. The calendar works out its
/// size from its own parts, so the button's row is added to that size here.
class TTodayCalendar final : public QCalendarWidget
{
public:
    explicit TTodayCalendar(QWidget* parent) : QCalendarWidget(parent)
    {
        // The Today row is added only when the calendar's own layout is a box layout.
        fTodayRow = new QWidget(this);
        auto* row = new QHBoxLayout(fTodayRow);
        row->setContentsMargins(4, 4, 4, 4);
        // The English caption is replaced through btnToday in ApplyLanguage.
        Today = new QPushButton(QStringLiteral("Today"), fTodayRow);
        Today->setObjectName(QStringLiteral("btnToday"));
        row->addWidget(Today, 0, Qt::AlignHCenter);
        if (auto* column = qobject_cast<QBoxLayout*>(layout()))
            column->addWidget(fTodayRow);
    }

    QSize sizeHint() const override { return WithTodayRow(QCalendarWidget::sizeHint()); }
    QSize minimumSizeHint() const override
    {
        return WithTodayRow(QCalendarWidget::minimumSizeHint());
    }

    QPushButton* Today;

private:
    QSize WithTodayRow(QSize size) const
    {
        // Example: a calendar hint of 250x180 with a row 32 high becomes 250x212.
        size.rheight() += fTodayRow->sizeHint().height();
        return size;
    }

    QWidget* fTodayRow;
};

} // namespace

TAlarmDateEdit::TAlarmDateEdit(std::function<QDate()> today, QWidget* parent)
    : QDateEdit(parent), fToday(std::move(today))
{
    setCalendarPopup(true);
    // Nearest value, not previous value: only then is fixup asked about a text left unfinished.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // The calendar is created with the field as its parent before setCalendarWidget installs it.
    auto* calendar = new TTodayCalendar(this);
    calendar->setObjectName(QStringLiteral("calDate"));
    btnToday = calendar->Today;
    setCalendarWidget(calendar);
    connect(btnToday, &QPushButton::clicked, this, &TAlarmDateEdit::btnTodayClick);
}

void TAlarmDateEdit::fixup(QString& input) const
{
    // Any unfinished text becomes today's date in the display format. The midnight time does not
    // show in a date format.
    input = textFromDateTime(QDateTime(fToday(), QTime(0, 0)));
}

void TAlarmDateEdit::btnTodayClick()
{
    const QDate today = fToday();
    // The date is selected before the signal, so the signal and the calendar agree.
    calendarWidget()->setSelectedDate(today);
    // As a click on the day would: the date is taken and the calendar closes.
    emit calendarWidget()->activated(today);
    // The field is set directly as well.
    setDate(today);
}

// --- TAlarmForm ---

TAlarmForm::TAlarmForm(const TAlarmFormServices& services, QWidget* parent)
    : TVelDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      WakeTimersSupported(services.WakeTimersSupported),
      WakeTimersAllowed(services.WakeTimersAllowed), fAppIni(services.AppIni),
      fClock(services.SystemClock), fTimeFormat(services.TimeFormat), fSounds(services.Sounds),
      fPlayer(services.Player), fVolume(services.Volume), fDialogs(services.Dialogs)
{
    // The window title here is the English default.
    setObjectName(QStringLiteral("AlarmForm"));
    setWindowTitle(QStringLiteral("Alarm"));
    // The order is needed: handlers need the controls, and placing measures their captions.
    CreateControls();
    ConnectHandlers();
    ArrangeControls();
}

TAlarmForm::~TAlarmForm() = default;

void TAlarmForm::CreateControls()
{
    // Child widgets inherit this font: the UI font family at 12 pixels, scaled.
    QFont formFont = font();
    formFont.setFamily(UIFontName());
    formFont.setPixelSize(ScaleValue(12));
    setFont(formFont);

    gbOccurs = Named(new QGroupBox(QStringLiteral(" Occurs "), this), "gbOccurs");
    rbOneTime = Named(new QRadioButton(QStringLiteral("One time"), gbOccurs), "rbOneTime");
    rbDaily = Named(new QRadioButton(QStringLiteral("Daily"), gbOccurs), "rbDaily");
    rbWeekly = Named(new QRadioButton(QStringLiteral("Weekly"), gbOccurs), "rbWeekly");
    rbMonthly = Named(new QRadioButton(QStringLiteral("Monthly"), gbOccurs), "rbMonthly");
    rbYearly = Named(new QRadioButton(QStringLiteral("Yearly"), gbOccurs), "rbYearly");
    // A new alarm starts as a one-time alarm.
    rbOneTime->setChecked(true);

    gbTime = Named(new QGroupBox(QStringLiteral(" Time "), this), "gbTime");
    edtTime = Named(new QTimeEdit(gbTime), "edtTime");
    btnTime = Named(new QToolButton(gbTime), "btnTime");
    // The clock takes the palette's button text colour at creation.
    btnTime->setIcon(ClockIcon(palette().color(QPalette::ButtonText)));

    gbRepeat = Named(new QGroupBox(QStringLiteral(" Date "), this), "gbRepeat");
    edtDate =
        Named(new TAlarmDateEdit([this] { return ToQDate(fClock.Today()); }, gbRepeat), "edtDate");
    lblDateInfo = Named(new QLabel(gbRepeat), "lblDateInfo");
    lblDateInfo->setWordWrap(true);
    lblDateInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDateInfo->hide();
    for (std::size_t box = 0; box < chkDay.size(); ++box) {
        chkDay[box] = new QCheckBox(gbRepeat);
        // Box names count from 1: chkDay1, chkDay2 and so on.
        chkDay[box]->setObjectName(QStringLiteral("chkDay%1").arg(box + 1));
    }
    btnMoreInfo = Named(new QPushButton(QStringLiteral("More info"), gbRepeat), "btnMoreInfo");
    btnMoreInfo->hide();

    lblLabel = Named(new QLabel(QStringLiteral("Label:"), this), "lblLabel");
    memoLabel = Named(new QPlainTextEdit(this), "memoLabel");
    memoLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the label instead of inserting a tab character.
    memoLabel->setTabChangesFocus(true);
    lblLabel->setBuddy(memoLabel);
    chkShowMessage = Named(new QCheckBox(QStringLiteral("Show message"), this), "chkShowMessage");

    lblSound = Named(new QLabel(QStringLiteral("Sound (File, Directory, URL):"), this), "lblSound");
    cbSound = Named(new QComboBox(this), "cbSound");
    cbSound->setEditable(true);
    // Typed text stays in the edit field and is never added to the list.
    cbSound->setInsertPolicy(QComboBox::NoInsert);
    cbSound->setMaxVisibleItems(20);
    lblSound->setBuddy(cbSound);
    btnPlaySound = Named(new QToolButton(this), "btnPlaySound");
    btnSoundFile = Named(new QPushButton(QStringLiteral("Browse..."), this), "btnSoundFile");

    chkVolumeOn = Named(new QCheckBox(QStringLiteral("Turn on the volume"), this), "chkVolumeOn");
    trbVolume = Named(new QSlider(Qt::Horizontal, this), "trbVolume");
    trbVolume->setRange(0, 100);
    trbVolume->setValue(100);
    trbVolume->setPageStep(10);
    lblVolume = Named(new QLabel(QStringLiteral("100%"), this), "lblVolume");

    chkSoundLoop = Named(new QCheckBox(QStringLiteral("Repeat sound"), this), "chkSoundLoop");
    chkSnooze = Named(new QCheckBox(QStringLiteral("Snooze"), this), "chkSnooze");
    chkWakeup = Named(new QCheckBox(QStringLiteral("Wake up computer from a sleep mode"), this),
                      "chkWakeup");
    chkMonitorOn =
        Named(new QCheckBox(QStringLiteral("Turn on the monitor power"), this), "chkMonitorOn");
    lblWakeup =
        Named(new QLabel(QStringLiteral("Wake up computer from a sleep mode"), this), "lblWakeup");
    // The label is drawn as a link; eventFilter handles its hover colours and its click. Execute
    // shows it only when waking is not possible.
    lblWakeup->setCursor(Qt::PointingHandCursor);
    QFont linkFont = lblWakeup->font();
    linkFont.setUnderline(true);
    lblWakeup->setFont(linkFont);
    lblWakeup->setStyleSheet(QStringLiteral("color: #0000FF"));
    lblWakeup->installEventFilter(this);
    lblWakeup->hide();

    btnOpenWebsite =
        Named(new QPushButton(QStringLiteral("Online Alarm Clock"), this), "btnOpenWebsite");
    btnOpenWebsite->hide();
    btnOk = Named(new QPushButton(QStringLiteral("OK"), this), "btnOk");
    // Enter triggers OK.
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");

    // Started in showEvent to check the dialog's place again once the frame is known.
    tmrCorrectFormPosition = new QTimer(this);
    tmrCorrectFormPosition->setSingleShot(true);
    tmrCorrectFormPosition->setInterval(50);

    // The time picker uses the same time format as the editor.
    SelectTimeForm = new TSelectTimeForm(fTimeFormat, this);

    // Tab runs through the dialog as the eye does: repeat, time, date, label, sound, switches.
    QWidget* order[] = {rbOneTime,    rbDaily,      rbWeekly,       rbMonthly,    rbYearly,
                        edtTime,      btnTime,      edtDate,        chkDay[0],    chkDay[1],
                        chkDay[2],    chkDay[3],    chkDay[4],      chkDay[5],    chkDay[6],
                        btnMoreInfo,  memoLabel,    chkShowMessage, cbSound,      btnPlaySound,
                        btnSoundFile, chkVolumeOn,  trbVolume,      chkSoundLoop, chkSnooze,
                        chkWakeup,    chkMonitorOn, btnOpenWebsite, btnOk,        btnCancel};
    // Each pair sets which control follows the previous one, giving one chain in order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TAlarmForm::ConnectHandlers()
{
    // Every repeat kind except Weekly shares one handler. toggled also fires for the button that
    // turns off, and the check makes each change run the handler once.
    for (QRadioButton* button : {rbOneTime, rbDaily, rbMonthly, rbYearly})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rbOneTimeClick();
        });
    connect(rbWeekly, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbWeeklyClick();
    });
    // Any change to a day box refreshes the caption.
    for (QCheckBox* box : chkDay)
        connect(box, &QCheckBox::toggled, this, &TAlarmForm::UpdateCaption);
    connect(edtDate, &QDateEdit::dateChanged, this, &TAlarmForm::edtDatePropertiesEditValueChanged);
    connect(edtTime, &QTimeEdit::timeChanged, this, &TAlarmForm::edtTimePropertiesChange);
    connect(btnTime, &QToolButton::clicked, this, &TAlarmForm::btnTimeClick);
    connect(btnMoreInfo, &QPushButton::clicked, this, [this] {
        if (Links.OpenMoreInfo)
            Links.OpenMoreInfo();
    });
    connect(cbSound, &QComboBox::editTextChanged, this, &TAlarmForm::cbSoundChange);
    connect(btnPlaySound, &QToolButton::clicked, this, [this] { btnPlaySoundClick(true); });
    connect(btnSoundFile, &QPushButton::clicked, this, &TAlarmForm::btnSoundFileClick);
    connect(trbVolume, &QSlider::valueChanged, this, &TAlarmForm::trbVolumeChange);
    connect(chkVolumeOn, &QCheckBox::toggled, this, &TAlarmForm::chkVolumeOnClick);
    connect(btnOpenWebsite, &QPushButton::clicked, this, &TAlarmForm::btnOpenWebsiteClick);
    connect(btnOk, &QPushButton::clicked, this, &TAlarmForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is corrected onto the screen after the short wait.
    connect(tmrCorrectFormPosition, &QTimer::timeout, this, [this] { KeepFormOnScreen(this); });
    // The play button follows the player's state, including sounds that end by themselves.
    connect(&fPlayer, &TSoundPlayer::PlayingChanged, this, &TAlarmForm::SetPlayButtonState);
}

// The places of the controls at 96 dots per inch, scaled to the screen.
void TAlarmForm::ArrangeControls()
{
    gbOccurs->setGeometry(Scaled(16, 16, 129, 233));
    int top = 28;
    for (QRadioButton* button : {rbOneTime, rbDaily, rbWeekly, rbMonthly, rbYearly}) {
        // The radio buttons sit 24 apart: 28, 52, 76, 100, 124.
        button->setGeometry(Scaled(14, top, 108, 20));
        top += 24;
    }

    gbTime->setGeometry(Scaled(160, 16, 217, 57));
    btnTime->setGeometry(Scaled(176, 21, 27, 27));
    btnTime->setIconSize(QSize(ScaleValue(16), ScaleValue(16)));
    const int timeHeight = ScaleValue(25);
    // The time field is centred on the picker button. At 100%: 21 + (27 - 25) / 2 = 22.
    edtTime->setGeometry(ScaleValue(14), btnTime->y() + (btnTime->height() - timeHeight) / 2,
                         ScaleValue(156), timeHeight);
    edtTime->setDisplayFormat(EditorTimeFormat(fTimeFormat));

    gbRepeat->setGeometry(Scaled(160, 80, 217, 169));
    edtDate->setGeometry(Scaled(14, 26, 189, 25));
    edtDate->setDisplayFormat(EditorDateFormat(fTimeFormat));
    lblDateInfo->setGeometry(edtDate->x(), edtDate->y() + edtDate->height() + ScaleValue(4),
                             ScaleValue(183), ScaleValue(81));
    for (std::size_t box = 0; box < chkDay.size(); ++box)
        chkDay[box]->setGeometry(Scaled(14, 23 + 19 * int(box), 195, 19));
    btnMoreInfo->setGeometry(Scaled(14, 134, 110, 25));

    lblLabel->setGeometry(Scaled(16, 255, 361, 17));
    memoLabel->setGeometry(Scaled(16, 272, 361, 49));
    chkShowMessage->setGeometry(Scaled(16, 326, 361, 20));
    lblSound->setGeometry(Scaled(16, 350, 361, 17));
    cbSound->setGeometry(Scaled(16, 368, 249, 25));
    btnPlaySound->setGeometry(Scaled(269, 368, 27, 25));
    btnPlaySound->setIconSize(QSize(ScaleValue(16), ScaleValue(16)));
    btnSoundFile->setGeometry(Scaled(300, 368, 77, 25));
    chkVolumeOn->setGeometry(Scaled(16, 400, 160, 22));
    trbVolume->setGeometry(Scaled(180, 400, 150, 22));
    lblVolume->setGeometry(Scaled(334, 400, 40, 22));
    top = 427;
    // The switches sit 22 apart: 427, 449, 471, 493, above the buttons at 519.
    for (QCheckBox* box : {chkSoundLoop, chkSnooze, chkWakeup, chkMonitorOn}) {
        box->setGeometry(Scaled(16, top, 361, 20));
        top += 22;
    }
    btnOpenWebsite->setGeometry(Scaled(16, 519, 150, 25));
    btnOk->setGeometry(Scaled(222, 519, 75, 25));
    btnCancel->setGeometry(Scaled(302, 519, 75, 25));
    ArrangeVolumeRow();

    // A dialog as tall as the screen keeps a narrower bottom margin.
    const QScreen* screen = this->screen();
    const int workHeight = screen ? screen->availableGeometry().height() : 0;
    // At 100%: btnCancel ends at 543, so fullHeight = 544 + 16 = 560. On a work area 610 pixels
    // high or less, the margin becomes 10.
    const int fullHeight = btnCancel->geometry().bottom() + 1 + ScaleValue(16);
    const int bottomMargin = workHeight > 0 && fullHeight >= workHeight - ScaleValue(50) ? 10 : 16;
    // The limits are lifted so FitClientToButton can resize; the fixed size then stops the user
    // from resizing.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    FitClientToButton(btnCancel, bottomMargin, 16);
    setFixedSize(size());
}

void TAlarmForm::ArrangeVolumeRow()
{
    // The level follows the caption, however long the language makes it.
    QStyleOptionButton option;
    option.initFrom(chkVolumeOn);
    // The indicator width plus the label spacing is where the check box caption starts.
    const int indicator = chkVolumeOn->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option) +
                          chkVolumeOn->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    const int right = btnCancel->geometry().right() + 1;
    const int gap = ScaleValue(4);
    const int smallestBar = ScaleValue(40);
    const int wanted = indicator +
                       chkVolumeOn->fontMetrics().horizontalAdvance(chkVolumeOn->text()) +
                       ScaleValue(20);
    // A long caption takes its room from the track bar, and at most down to a bar that can
    // still be moved; the margin of the dialog stays.
    const int most = right - lblVolume->width() - gap - smallestBar - chkVolumeOn->x();
    chkVolumeOn->resize(std::min(wanted, most), chkVolumeOn->height());
    // The tooltip carries the full caption only when the caption is cut.
    chkVolumeOn->setToolTip(wanted > most ? chkVolumeOn->text() : QString());
    const int barLeft = chkVolumeOn->x() + chkVolumeOn->width();
    // Example: a box 150 wide gives barLeft 166 and a bar of clamp(167, 40, 150) = 150. The level
    // label then sits at 320.
    trbVolume->setGeometry(
        barLeft, trbVolume->y(),
        std::clamp(right - lblVolume->width() - gap - barLeft, smallestBar, ScaleValue(150)),
        trbVolume->height());
    lblVolume->move(trbVolume->x() + trbVolume->width() + gap, lblVolume->y());

    // The link sits where the check box would show its caption.
    const int textLeft = chkWakeup->x() + indicator;
    const int linkWidth = lblWakeup->fontMetrics().horizontalAdvance(lblWakeup->text()) + gap;
    // The link stops at the dialog's right edge.
    lblWakeup->setGeometry(textLeft, chkWakeup->y(), std::min(linkWidth, right - textLeft),
                           chkWakeup->height());
}

void TAlarmForm::ApplyScaling()
{
    // Placing comes first, so the language pass re-fits the row on the new geometry.
    ArrangeControls();
    ApplyLanguage();
}

void TAlarmForm::ApplyLanguage()
{
    TVelForm::ApplyLanguage();
    const TVelLang& lang = Lang();
    // The caption and repeat controls read the alarm loaded by Execute, so they are refreshed only
    // while the dialog is shown.
    if (isVisible()) {
        UpdateCaption();
        UpdateRepeatControls();
    }
    gbOccurs->setTitle(GroupCaption(168, QStringLiteral("Occurs")));
    rbOneTime->setText(lang.Translate(50, QStringLiteral("One time")));
    rbDaily->setText(lang.Translate(53, QStringLiteral("Daily")));
    rbWeekly->setText(lang.Translate(54, QStringLiteral("Weekly")));
    rbMonthly->setText(lang.Translate(55, QStringLiteral("Monthly")));
    rbYearly->setText(lang.Translate(56, QStringLiteral("Yearly")));
    gbTime->setTitle(GroupCaption(26, QStringLiteral("Time")));
    lblLabel->setText(lang.Translate(23, QStringLiteral("Label:")));
    chkShowMessage->setText(lang.Translate(44, QStringLiteral("Show message")));
    btnSoundFile->setText(lang.Translate(21, QStringLiteral("Browse...")));
    chkSoundLoop->setText(lang.Translate(33, QStringLiteral("Repeat sound")));
    chkVolumeOn->setText(lang.Translate(24, QStringLiteral("Turn on the volume")));
    chkSnooze->setText(lang.Translate(34, QStringLiteral("Snooze")));
    lblWakeup->setText(lang.Translate(36, QStringLiteral("Wake up computer from a sleep mode")));
    // A disabled wake box gets no caption; the link label shows the text in its place.
    chkWakeup->setText(chkWakeup->isEnabled() ? lblWakeup->text() : QString());
    chkMonitorOn->setText(lang.Translate(25, QStringLiteral("Turn on the monitor power")));
    btnOk->setText(lang.Translate(15, QStringLiteral("OK")));
    btnCancel->setText(lang.Translate(16, QStringLiteral("Cancel")));
    btnOpenWebsite->setText(lang.Translate(175, QStringLiteral("Online Alarm Clock")));
    btnMoreInfo->setText(lang.Translate(173, QStringLiteral("More info")));
    lblSound->setText(SoundCaption());
    // The button shows only when the hook is set and returns true.
    btnOpenWebsite->setVisible(Links.OnlineAlarmClockAvailable &&
                               Links.OnlineAlarmClockAvailable());

    // The sound list is refilled and the volume row re-fitted, because the new captions change
    // widths.
    ApplyDayNames();
    edtDate->btnToday->setText(lang.Translate(98, QStringLiteral("Today")));
    SelectTimeForm->ApplyLanguage();
    FillSoundCombo();
    ArrangeVolumeRow();
}

void TAlarmForm::ApplyDayNames()
{
    const TVelLang& lang = Lang();
    // The boxes follow the locale's week; each remembers its weekday for loading and storing.
    QString every = lang.Translate(28, QStringLiteral("Every"));
    // The space is added only when the translation has a word.
    if (!every.isEmpty())
        every += u' ';
    for (std::size_t box = 0; box < chkDay.size(); ++box) {
        // WeekdayAtPosition counts from 1; the result indexes Days and LongDayNames from 0.
        const int weekday = WeekdayAtPosition(int(box) + 1) - 1;
        if (weekday != fDayOfBox[box]) {
            // Moving the days under the boxes must not move the user's choice with them.
            const bool checked = fAlarm.Days[std::size_t(weekday)];
            // Blocked so that restoring the state does not run UpdateCaption for each box.
            const QSignalBlocker blocker(chkDay[box]);
            chkDay[box]->setChecked(checked);
        }
        fDayOfBox[box] = weekday;
        // The language's day names where its file has them, else the locale's; they are
        // read at start after the editor is made, so each opening takes them anew.
        chkDay[box]->setText(every + fTimeFormat.LongDayNames[std::size_t(weekday)]);
    }
}

bool TAlarmForm::Execute(TAlarmRecord& alarm)
{
    // A dialog already open is not entered again; the alarm stays untouched.
    if (isVisible())
        return false;
    // Days are named first, so loading fills each box by its weekday.
    ApplyDayNames();
    fAlarm = alarm;
    // Waking is offered only when it is both supported and allowed; otherwise the link label
    // stands in for the check box.
    const bool wakeable = WakeTimersSupported && WakeTimersAllowed;
    chkWakeup->setEnabled(wakeable);
    chkWakeup->setText(wakeable ? lblWakeup->text() : QString());
    lblWakeup->setVisible(!wakeable);
    LoadFromAlarm();
    ArrangeVolumeRow();
    // Showing an alarm makes its volume switch and level the defaults for the next new one.
    trbVolumeChange();
    chkVolumeOnClick();
    // Nothing can be played while no sound is chosen.
    btnPlaySound->setEnabled(!IsNoSound());
    SetPlayButtonState(false);

    // Over the middle of the window that opened it, and never off the screen.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && owner->isVisible()) {
        const QRect place = owner->frameGeometry();
        // Example: owner at (100,100) sized 800x600 with a 400x560 dialog gives (300,120).
        move(place.left() + (place.width() - width()) / 2,
             place.top() + (place.height() - height()) / 2);
    } else {
        CenterFormOnWorkArea(this);
    }
    KeepFormOnScreen(this);

    // On Cancel or close, the caller's alarm is left as it was.
    if (exec() != QDialog::Accepted)
        return false;
    alarm = fAlarm;
    return true;
}

void TAlarmForm::showEvent(QShowEvent* event)
{
    TVelDialog::showEvent(event);
    // The time field gets the focus on every show.
    edtTime->setFocus(Qt::OtherFocusReason);
    // Once on screen the frame is known: check the place again.
    tmrCorrectFormPosition->start();
}

void TAlarmForm::hideEvent(QHideEvent* event)
{
    // Whenever the dialog hides, including on Cancel, the picker closes and any preview sound
    // stops.
    SelectTimeForm->hide();
    fPlayer.StopSound();
    TVelDialog::hideEvent(event);
}

bool TAlarmForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblWakeup) {
        switch (event->type()) {
        case QEvent::Enter:
            // The hover colours imitate a visited link; Leave brings back the normal blue.
            lblWakeup->setStyleSheet(QStringLiteral("color: #800000"));
            break;
        case QEvent::Leave:
            lblWakeup->setStyleSheet(QStringLiteral("color: #0000FF"));
            break;
        case QEvent::MouseButtonRelease:
            if (Links.OpenWakeTimersPage)
                Links.OpenWakeTimersPage();
            // The release is consumed, so the label does nothing else with it.
            return true;
        default:
            break;
        }
    }
    // All other events, and all other watched objects, go to the base filter.
    return TVelDialog::eventFilter(watched, event);
}
