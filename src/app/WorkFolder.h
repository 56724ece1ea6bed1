// The main program's work folder, where a run's files, the undo copies and
// the recent-project list are kept.
#pragma once

#include "settings/AppSettings.h"

#include <QFile>
#include <QString>

// The work folder of the settings block as a file name: its bytes decoded
// from the local 8-bit encoding.
inline QString WorkFolder() { return QFile::decodeName(AppSettings.WorkFolder); }
