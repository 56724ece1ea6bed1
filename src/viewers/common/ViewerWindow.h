// Small pieces that the three viewer windows share: the plot name a new
// plot starts with, the window caption, the error box of their refusals,
// their menu items and the pictures on them, the load of the hand-over file
// and the Save As of a plot.
#pragma once

#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "platform/HandOverFile.h"

#include <QString>

#include <exception>
#include <filesystem>
#include <functional>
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

// A refusal's box text followed by its reason (a sentence): "Can't open file"
// and "The plot's input power is not positive." give "Can't open file. The
// plot's input power is not positive."; a box text that ends with a full stop
// is followed by a space alone.
QString WithReason(const QString& boxText, const QString& reason);

// A menu item named `name` (its objectName) with `caption` (UTF-8), added to
// `menu`; `shortcut`, when not null, acts anywhere in the window.
QAction* AddMenuItem(QMenu* menu, const char* name, const char* caption, const char* shortcut);

// Gives each action the picture at its index of `list` (ViewerPicture).
void ShowPictures(const TImageList& list, std::initializer_list<std::pair<QAction*, int>> pictures);

// The hand-over file the main program writes into the work folder.
inline constexpr char kPlotHandOverName[] = "Zavuz.tmp";

enum class HandOverLoad {
    None,     // the folder holds no hand-over file
    Loaded,   // read by the load (and deleted while its name still named it)
    Refused,  // the file could not be opened or the load threw: it stays
};
// A hand-over file that was read and is to be deleted later: its path and the
// file its name referred to before it was opened.
struct PlotHandOverRead {
    QString path;
    platform::FileIdentity file;  // not valid: nothing left to delete
};
// Takes "Zavuz.tmp" of the current folder for this start of a viewer: opens
// it and removes its name (while the name still refers to the file
// opened), so that a start that ends before its window has read the plot
// (the display or the memory refused, a thread refused under a process
// limit: every way out of a start ends with the process) leaves no file
// behind for a later start to show. The first thing a viewer's main()
// does: it allocates nothing. A name that is no regular file is left for
// the load to refuse. Never throws.
void ClaimPlotHandOver() noexcept;
// Reads the hand-over of `folder` with `load`: the file this start claimed
// when `folder` is the one it was claimed from (its name is gone already),
// else "Zavuz.tmp" of `folder` (platform::LoadHandOverFile). With
// `keptUntilShown`, a file read by name is not deleted by the load: it is
// noted there for RemovePlotHandOver once its plot was shown. A refusal
// leaves its exception in `failure` (when given), for the box to name the
// reason; a claimed file is gone all the same.
HandOverLoad LoadPlotHandOver(const QString& folder,
                              const std::function<void(platform::BinaryReader&)>& load,
                              PlotHandOverRead* keptUntilShown = nullptr,
                              std::exception_ptr* failure = nullptr);
// Deletes the file `read` notes while its name still refers to it, once:
// `read` is emptied.
void RemovePlotHandOver(PlotHandOverRead& read);

struct PlotSaveAs {
    enum class Outcome {
        Cancelled,  // a question was cancelled: nothing changed
        Failed,     // the file could not be written
        Refused,    // not written for want of memory (the old file kept)
        Written,
    };
    Outcome outcome = Outcome::Cancelled;
    QString stem;    // the plot's name from then on (Failed and Written)
    QString folder;  // its folder, with native separators
};
// A viewer's Save As: asks for a file with `dialog` (which keeps the filter
// chosen), then writes "<stem>.<extension>" in the chosen folder whatever
// extension was typed, after asking before replacing another file than the
// one the dialog named (platform::ForcedExtensionTarget), atomically through
// `write` (the header and the body). A writer's exception is a failed write;
// a refused allocation while writing is Refused, for the caller's
// SaveRefused box.
// The box of a viewer's save refused memory: "Not enough memory. The file was
// not saved.", the memory reserve taken again (platform::ShowMemoryRefusal).
void SaveRefused() noexcept;
// The same for a settings file written on closing: "... The settings were
// not saved."
void SettingsRefused() noexcept;

PlotSaveAs SavePlotAs(platform::FileDialogRequest& dialog, const char* extension,
                      const std::function<void(platform::BinaryWriter&)>& write);
