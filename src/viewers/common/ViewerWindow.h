// Small pieces that the three viewer windows share: the plot name a new
// plot starts with, the window caption, the error box of their refusals,
// their menu items and the pictures on them.
#pragma once

#include <QString>

#include <filesystem>
#include <initializer_list>
#include <utility>

class QAction;
class QMenu;
class TImageList;

// The first "Plot<N>" (N = 1, 2, ...) for which `folder` holds no file
// "Plot<N>.<extension>": the name a plot gets until it is saved.
QString FirstFreePlotName(const QString& folder, const QString& extension);

// The window caption: the program's caption alone, or followed by " - " and
// the plot's name when there is one.
QString PlotCaption(const char* program, const QString& plotName);

// An error box with one OK button: "Can't open file", "Can't save file" and
// the viewers' other refusals.
void ShowErrorBox(const QString& text);

// A menu item named `name` (its objectName) with `caption` (UTF-8), added to
// `menu`; `shortcut`, when not null, acts anywhere in the window.
QAction* AddMenuItem(QMenu* menu, const char* name, const char* caption, const char* shortcut);

// Gives each action the picture at its index of `list` (ViewerPicture).
void ShowPictures(const TImageList& list, std::initializer_list<std::pair<QAction*, int>> pictures);
