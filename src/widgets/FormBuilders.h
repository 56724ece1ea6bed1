// Small builders of named controls for forms laid out in code. Each creates
// its control as a child of `parent` and names it (objectName) `name`.
#pragma once

#include "widgets/Widgets.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// A caption or message written in UTF-8 in the source.
inline QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption);
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text);
// A combo box of `items` with item `index` chosen (none when empty).
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int index = 0);
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, bool checked);
// A group box with a grid layout (filled by AddRow).
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption);
TRadioGroup* MakeRadio(QWidget* parent, const char* name, const QString& caption,
                       const QStringList& items, int columns, int index);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption);

// Appends a row of widgets (null entries leave a cell empty) to the grid
// layout of `box`.
void AddRow(QWidget* box, std::initializer_list<QWidget*> widgets);

// Shows or hides all of `widgets`.
void SetShown(std::initializer_list<QWidget*> widgets, bool shown);
