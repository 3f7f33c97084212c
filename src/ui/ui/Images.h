#pragma once

#include <QIcon>
#include <QList>
#include <QString>

/// Indexes of the command images (the image lists ilMain16, ilMain24 and ilMain32) that the
/// actions, menus, tool bar, alarm editor and desktop alert refer to. Indexes in between carry
/// no image.
enum TCommandImageIndex : int
{
    ciAdd = 0,
    ciEdit = 1,
    ciDelete = 2,
    ciSaveToFile = 4,
    ciHelp = 9,
    ciClone = 10,
    ciHomePage = 11,
    ciExit = 12,
    ciOpen = 13,
    ciLoadFromFile = 14,
    ciDonate = 15,
    ciSiblingProduct = 16,
    ciCancelSnooze = 17,
    ciOnlineAlarmClock = 20,
    ciPlay = 25,
    ciStop = 26,
    ciBrowse = 27,
    ciTimePicker = 28,
    ciCalendar = 29,
    ciMoreInfo = 30,
    ciNightMode = 34,
    ciRate = 35,
};

/// Index of the floating clock's open-alarm image in the play image lists (ilPlay10 ... ilPlay32).
inline constexpr int PlayImageOpenAlarm = 9;

/// One drawing of an image, made on a grid of DesignSize pixels.
struct TImageDrawing
{
    int DesignSize = 0;
    QString FileName;
};

/// @return the design size to draw a `size`-pixel image from: the drawing made for that size,
///         else one it doubles (whole-pixel edges stay whole), else the nearest larger one
///         (shrinking keeps detail), else the largest; 0 when there is none
int ChooseDesignSize(const QList<int>& designSizes, int size);

/// @return an icon that renders every asked size from the drawing chosen by ChooseDesignSize;
///         a null icon when no drawing is given
QIcon SizedSvgIcon(QList<TImageDrawing> drawings);

/// @return the drawings of one image in the program's resources, smallest design first:
///         ":/images/<stem>-<n>.svg" for every n that exists
QList<TImageDrawing> ResourceDrawings(const QString& stem);

/// @return the stem of the command image at index ("" for an index without an image)
QString CommandImageStem(int index);
/// @return every index that has a command image, ascending
QList<int> CommandImageIndexes();
/// @return the command image at index; a null icon for an index without an image
QIcon CommandImage(int index);

/// @return the check image of an alarm's switch, in the check image lists' order:
///         0 off, 1 on, 2 off under the pointer, 3 on under the pointer
QIcon CheckImage(int index);
QIcon CheckImage(bool enabled, bool hot);
/// @return the stem of check image index 0...3 ("" otherwise)
QString CheckImageStem(int index);

/// @return the play image list's image at index (only PlayImageOpenAlarm has one)
QIcon PlayImage(int index);

/// @return "MAINICON" (an alarm is scheduled) or "ZTRAYSTOP" (nothing is) with drawings made
///         for tray and title-bar sizes; any other name gives a null icon
QIcon ProgramIcon(const QString& name);
