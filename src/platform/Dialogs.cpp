/*
 * Shows message boxes and file, colour and font choosers through whichever responder is installed,
 * and works out which file a save will write. The free functions build a request, hand it to
 * CurrentDialogResponder() and return its answer, so calling code is the same whether Qt dialogs
 * or queued answers stand behind it. Responders return a file name as typed. PromptSaveFile puts
 * the rules on top: SaveTarget settles extension and filter, then the replace question goes
 * through the same responder as another message. The responder pointer and the title are plain
 * globals without a lock. Filter indexes are 1-based throughout, with 0 used inside the file for
 * "no filter lists it".
 */
#include "platform/Dialogs.h"

#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/MemoryReserve.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QMessageBox>
#include <QSortFilterProxyModel>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace platform {

namespace {

// Built on the first call and kept until the program ends, so the reference
// CurrentDialogResponder() hands out stays valid when nothing else is installed.
QtDialogResponder& QtResponder()
{
    static QtDialogResponder r;
    return r;
}

// Null means the Qt responder. The pointer is not owned: nothing here deletes it, so an installed
// responder must outlive its installation.
DialogResponder* g_responder = nullptr;
// Caption of ShowMessage boxes only; MessageDlg picks its caption from the message kind instead.
QString g_title = QStringLiteral("VELMOR");

QMessageBox::StandardButtons ToQt(MessageButtons b)
{
    switch (b) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumerators; the box then still has a button to close
    // it.
    return QMessageBox::Ok;
}

// The answer of a scripted message with nothing queued. It is the affirmative one, so an
// unscripted replace question in PromptSaveFile lets the save go on.
MessageResult DefaultAnswer(MessageButtons b)
{
    return (b == MessageButtons::YesNo || b == MessageButtons::YesNoCancel) ? MessageResult::Yes
                                                                            : MessageResult::Ok;
}

// Qt filters are separated by ";;"; returns the 1-based index of `chosen`.
int FilterIndexOf(const QString& filters, const QString& chosen)
{
    const QStringList list = filters.split(QStringLiteral(";;"));
    const int i = list.indexOf(chosen);
    // A filter text that is not in the list, an empty one included, counts as the first filter, so
    // callers get an index they can hand back to FilterAt.
    return i < 0 ? 1 : i + 1;
}

// Inverse of FilterIndexOf: takes the 1-based index and gives the filter's full text. An index
// outside 1..size gives an empty string, which callers take as "no filter preselected" or "no
// extension named".
QString FilterAt(const QString& filters, int index)
{
    const QStringList list = filters.split(QStringLiteral(";;"));
    if (index < 1 || index > list.size())
        return QString();
    return list.at(index - 1);
}

// The extensions (lower case, no dot) one filter item lists: "Data (*.csv *.txt)" gives csv
// and txt; "*" and "*.*" list none.
QStringList FilterExtensions(const QString& item)
{
    QString patterns = item;
    // The last pair of brackets is used, so a description may hold brackets itself: "Data (old)
    // (*.csv)" gives "*.csv". An item without brackets is read as bare patterns.
    const int open = item.lastIndexOf(QLatin1Char('('));
    const int close = item.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open)
        patterns = item.mid(open + 1, close - open - 1);
    QStringList out;
    for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!pattern.startsWith(QStringLiteral("*.")))
            continue;
        // Lower case here is half of a case-blind match; the other half is that callers lower the
        // extension they look up.
        const QString ext = pattern.mid(2).toLower();
        // "*.*" has passed the prefix test and left "*", which is a wildcard and not an extension
        // a file name could be given.
        if (!ext.isEmpty() && !ext.contains(QLatin1Char('*')) && !ext.contains(QLatin1Char('?')))
            out << ext;
    }
    return out;
}

// The 1-based index of the filter that lists `ext`, preferring `preferred`; 0 when none does.
int FilterListing(const QStringList& filters, const QString& ext, int preferred)
{
    if (ext.isEmpty())
        return 0;
    // The preferred filter is tried first because several may list one extension. With "A (*.csv)"
    // and "B (*.csv *.txt)", csv under preferred 2 stays 2, while the plain search below would
    // switch the user to 1. The range test must come first, since at() needs a valid index.
    if (preferred >= 1 && preferred <= filters.size() &&
        FilterExtensions(filters.at(preferred - 1)).contains(ext))
        return preferred;
    for (int i = 0; i < filters.size(); ++i)
        if (FilterExtensions(filters.at(i)).contains(ext))
            return i + 1;
    return 0;
}

// The path a file dialog opens at: the request's file name in its folder, or
// the folder alone. The file name's path is absolute: the dialog shows the
// name alone in its name field only for a path under its folder, and a
// relative one ("./Project1" for no folder) it showed as it was.
QString StartPath(const FileDialogRequest& request)
{
    if (request.fileName.isEmpty())
        return request.initialDir;
    // A file name that is already absolute comes back unchanged and the folder is ignored.
    // PromptSaveFile relies on this when it reopens the dialog at a full path.
    return QDir(request.initialDir).absoluteFilePath(request.fileName);
}

// Leaves the given files out of a file dialog's listing.
class HiddenFilesFilter : public QSortFilterProxyModel {
public:
    // Paths are made absolute and cleaned once here, and each row's path goes through the same
    // steps, so hiding comes down to comparing equal strings. Comparison is case-sensitive.
    HiddenFilesFilter(const QStringList& hidden, QObject* parent) : QSortFilterProxyModel(parent)
    {
        for (const QString& path : hidden)
            hidden_ << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // Only a file system model can tell a row's path. Over another kind of source model every
        // row is kept.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr)
            return true;
        const QString path = files->filePath(files->index(row, 0, parent));
        return !hidden_.contains(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    }

private:
    QStringList hidden_;
};

// Takes the next scripted file answer; none queued or a queued cancel is a cancel.
std::optional<FileDialogAnswer> NextFile(std::deque<std::optional<FileDialogAnswer>>& files)
{
    if (files.empty())
        return std::nullopt;
    // The queued entry may itself be empty, which is a scripted cancel; it is taken off the queue
    // like a real answer, so the next dialog gets the next entry.
    std::optional<FileDialogAnswer> answer;
    answer.swap(files.front());
    files.pop_front();
    return answer;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& caption,
                                            const QString& text, MessageButtons buttons,
                                            QWidget* parent)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MessageKind::Information:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageKind::Confirmation:
        icon = QMessageBox::Question;
        break;
    }
    return std::make_unique<QMessageBox>(icon, caption, text, ToQt(buttons), parent);
}

MessageResult QtDialogResponder::Message(MessageKind kind, const QString& caption,
                                         const QString& text, MessageButtons buttons)
{
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(kind, caption, text, buttons, QApplication::activeWindow());
    switch (box->exec()) {
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    default:
        // Closed without a button: a plain box counts as seen, a question as declined.
        if (buttons == MessageButtons::Ok)
            return MessageResult::Ok;
        return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Cancel;
    }
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, bool save)
{
    auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow(), request.title,
                                                request.initialDir, request.filter);
    // Only Qt's own dialog takes a filter of its listing.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the proxy's parent and deletes it, so the bare new needs no matching delete.
    dialog->setProxyModel(new HiddenFilesFilter(request.hiddenFiles, dialog.get()));
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Qt's own overwrite question would be about the typed name, before an extension is added.
        // PromptSaveFile asks about the final name instead.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                                : QFileDialog::ExistingFile);
    }
    // An index out of range gives an empty text, and the dialog then keeps the filter it starts
    // with.
    const QString filter = FilterAt(request.filter, request.filterIndex);
    if (!filter.isEmpty())
        dialog->selectNameFilter(filter);
    if (!request.fileName.isEmpty())
        dialog->selectFile(StartPath(request));
    return dialog;
}

namespace {

// The answer of Qt's own dialog for a request with hidden files.
std::optional<FileDialogAnswer> RunOwnFileDialog(const FileDialogRequest& request, bool save)
{
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, save);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList names = dialog->selectedFiles();
    if (names.isEmpty() || names.front().isEmpty())
        return std::nullopt;
    const int index = FilterIndexOf(request.filter, dialog->selectedNameFilter());
    // The list of names is filled only for a multiple choice; otherwise the answer carries the
    // first name alone, as the header describes for an empty list.
    return FileDialogAnswer{names.front(), index, request.multiSelect ? names : QStringList()};
}

}  // namespace

std::optional<FileDialogAnswer> QtDialogResponder::OpenFile(const FileDialogRequest& request)
{
    if (!request.hiddenFiles.isEmpty())
        return RunOwnFileDialog(request, false);
    // Goes in as the filter to preselect and comes back as the one the user left selected, which
    // FilterIndexOf turns into an index again.
    QString selected = FilterAt(request.filter, request.filterIndex);
    if (request.multiSelect) {
        const QStringList names =
            QFileDialog::getOpenFileNames(QApplication::activeWindow(), request.title,
                                          StartPath(request), request.filter, &selected);
        if (names.isEmpty())
            return std::nullopt;
        return FileDialogAnswer{names.front(), FilterIndexOf(request.filter, selected), names};
    }
    const QString name = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), request.title, StartPath(request), request.filter, &selected);
    if (name.isEmpty())
        return std::nullopt;
    return FileDialogAnswer{name, FilterIndexOf(request.filter, selected), {}};
}

std::optional<FileDialogAnswer> QtDialogResponder::SaveFile(const FileDialogRequest& request)
{
    // The name as typed: PromptSaveFile adds the extension and asks about
    // replacing the file that will really be written.
    if (!request.hiddenFiles.isEmpty())
        return RunOwnFileDialog(request, true);
    QString selected = FilterAt(request.filter, request.filterIndex);
    const QString name = QFileDialog::getSaveFileName(QApplication::activeWindow(), request.title,
                                                      StartPath(request), request.filter, &selected,
                                                      QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return std::nullopt;
    return FileDialogAnswer{name, FilterIndexOf(request.filter, selected), {}};
}

std::optional<std::uint32_t> QtDialogResponder::ChooseColor(const ColorDialogRequest& request)
{
    const QColor chosen = QColorDialog::getColor(QColor::fromRgba(ColorToArgb(request.color)),
                                                 QApplication::activeWindow(), request.title);
    // Qt reports a cancelled colour chooser as an invalid colour, so this test has to come before
    // the conversion.
    if (!chosen.isValid())
        return std::nullopt;
    return ArgbToColor(chosen.rgba());
}

std::optional<QFont> QtDialogResponder::ChooseFont(const FontDialogRequest& request)
{
    // A cancelled font chooser still returns a usable font, the starting one. Only this flag tells
    // cancel from a choice.
    bool ok = false;
    const QFont chosen =
        QFontDialog::getFont(&ok, request.font, QApplication::activeWindow(), request.title);
    if (!ok)
        return std::nullopt;
    return chosen;
}

MessageResult ScriptedDialogResponder::Message(MessageKind kind, const QString& caption,
                                               const QString& text, MessageButtons buttons)
{
    // Recorded before the queue is looked at, so a message without a queued answer shows up in
    // Texts() too. A queued answer is returned as it is, without checking that the button set
    // offers it.
    shown.push_back(Shown{kind, caption, text, buttons});
    if (answers.empty())
        return DefaultAnswer(buttons);
    const MessageResult r = answers.front();
    answers.pop_front();
    return r;
}

std::optional<FileDialogAnswer> ScriptedDialogResponder::OpenFile(const FileDialogRequest& request)
{
    // The flag tells open from save in the shared record. Both kinds also draw on one queue, so
    // answers must be queued in the order the dialogs will appear.
    fileDialogs.push_back(FileShown{false, request});
    return NextFile(files);
}

std::optional<FileDialogAnswer> ScriptedDialogResponder::SaveFile(const FileDialogRequest& request)
{
    fileDialogs.push_back(FileShown{true, request});
    return NextFile(files);
}

std::optional<std::uint32_t> ScriptedDialogResponder::ChooseColor(const ColorDialogRequest& request)
{
    colorDialogs.push_back(request);
    if (colors.empty())
        return std::nullopt;
    // A copy, not a reference: pop_front destroys the element.
    const std::optional<std::uint32_t> c = colors.front();
    colors.pop_front();
    return c;
}

std::optional<QFont> ScriptedDialogResponder::ChooseFont(const FontDialogRequest& request)
{
    fontDialogs.push_back(request);
    if (fonts.empty())
        return std::nullopt;
    const std::optional<QFont> f = fonts.front();
    fonts.pop_front();
    return f;
}

QStringList ScriptedDialogResponder::Texts() const
{
    QStringList out;
    for (const auto& s : shown)
        out << s.text;
    return out;
}

// Callers keep the returned pointer to put it back later. Nested replacements must be undone in
// reverse order, or an older responder ends up installed again.
DialogResponder* SetDialogResponder(DialogResponder* responder)
{
    DialogResponder* previous = g_responder;
    g_responder = responder;
    return previous;
}

DialogResponder& CurrentDialogResponder() { return g_responder ? *g_responder : QtResponder(); }

void SetApplicationTitle(const QString& title) { g_title = title; }
QString ApplicationTitle() { return g_title; }

void ShowMessage(const QString& text)
{
    CurrentDialogResponder().Message(MessageKind::Information, g_title, text, MessageButtons::Ok);
}

MessageResult MessageDlg(const QString& text, MessageKind kind, MessageButtons buttons)
{
    QString caption;
    switch (kind) {
    case MessageKind::Information:
        caption = QStringLiteral("Information");
        break;
    case MessageKind::Warning:
        caption = QStringLiteral("Warning");
        break;
    case MessageKind::Error:
        caption = QStringLiteral("Error");
        break;
    case MessageKind::Confirmation:
        caption = QStringLiteral("Confirm");
        break;
    }
    return CurrentDialogResponder().Message(kind, caption, text, buttons);
}

void ShowError(const QString& text) { MessageDlg(text, MessageKind::Error, MessageButtons::Ok); }
void ShowWarning(const QString& text)
{
    MessageDlg(text, MessageKind::Warning, MessageButtons::Ok);
}
void WriteToStandardError(const char* message) noexcept
{
    if (!WriteAll(STDERR_FILENO, message, std::strlen(message)))
        WriteAll(STDERR_FILENO, "\n", 1);
}

// The text is cut to 511 bytes plus the terminator when it is longer. It serves both as the box's
// text and as the stderr text.
void ShowMemoryRefusal(const char* notDone) noexcept
{
    // Made before anything is asked of the heap: what stderr gets when no
    // box can be shown.
    char fallback[512];
    std::snprintf(fallback, sizeof fallback, "%s %s", kNotEnoughMemory, notDone);
    // Must come before the box, whose strings and widgets need heap room that the refused
    // allocation shows to be short.
    SpendMemoryReserve();
    // The QString is made inside the callback because that conversion allocates. ShowFailureBox
    // calls it within its try block, so a failure there leads to stderr; made out here, an
    // exception would end this noexcept function and the program.
    ShowFailureBox(
        MessageKind::Error, [&fallback] { return QString::fromUtf8(fallback); }, fallback);
    // Runs after the box has closed and its memory is free again. ShowFailureBox lets no exception
    // out, so this line is reached even when the box failed.
    RenewMemoryReserve();
}

void ShowInformation(const QString& text)
{
    MessageDlg(text, MessageKind::Information, MessageButtons::Ok);
}
// Only the last extension is replaced: "/d/plot.v2.txt" with "csv" gives "/d/plot.v2.csv", and
// "/d/plot" gives "/d/plot.csv".
std::optional<QString> ForcedExtensionTarget(const QString& chosen, const QString& extension)
{
    const QFileInfo info(chosen);
    const QString target =
        QDir(info.absolutePath()).filePath(info.completeBaseName() + u'.' + extension);
    // The tests run from cheap to intrusive. An unchanged path is not asked about again, a target
    // that does not exist needs no question, and only then is the user asked.
    if (QFileInfo(target).absoluteFilePath() != info.absoluteFilePath() && QFile::exists(target) &&
        AskYesNo(ReplaceQuestion(target)) != MessageResult::Yes)
        return std::nullopt;
    return target;
}

MessageResult AskYesNo(const QString& text)
{
    return MessageDlg(text, MessageKind::Confirmation, MessageButtons::YesNo);
}
MessageResult AskYesNoCancel(const QString& text)
{
    return MessageDlg(text, MessageKind::Confirmation, MessageButtons::YesNoCancel);
}

std::optional<FileDialogAnswer> PromptOpenFile(const FileDialogRequest& request)
{
    return CurrentDialogResponder().OpenFile(request);
}

// With "Data (*.csv *.txt);;All files (*)" and default "txt", the bare name "a" becomes "a.csv"
// under filter 1. Under filter 2 it becomes "a.txt" and the index moves to 1, the filter that
// lists txt. "a.TXT" keeps its spelling, and "a.xyz" keeps both its name and the index given. An
// empty name comes back untouched.
FileDialogAnswer SaveTarget(const FileDialogRequest& request, const QString& typed, int filterIndex)
{
    const QStringList filters = request.filter.split(QStringLiteral(";;"));
    // Only the part after the last dot counts, so "run.v2" is taken to have the extension "v2" and
    // gets nothing appended.
    const QString suffix = QFileInfo(typed).suffix().toLower();
    FileDialogAnswer answer{typed, filterIndex, {}};
    if (typed.isEmpty())
        return answer;
    // A typed extension is kept; one that a filter lists decides the format.
    if (!suffix.isEmpty()) {
        if (const int listing = FilterListing(filters, suffix, filterIndex))
            answer.filterIndex = listing;
        return answer;
    }
    const QStringList chosen = FilterExtensions(FilterAt(request.filter, filterIndex));
    // The first extension a filter lists is the one a bare name gets, so the order of patterns
    // within a filter matters.
    const QString ext = chosen.isEmpty() ? request.defaultExt.toLower() : chosen.front();
    if (ext.isEmpty())
        return answer;
    answer.fileName = typed + QLatin1Char('.') + ext;
    if (const int listing = FilterListing(filters, ext, filterIndex))
        answer.filterIndex = listing;
    return answer;
}

QString ReplaceQuestion(const QString& path)
{
    return QDir::toNativeSeparators(path) +
           QStringLiteral(" already exists.\nDo you want to replace it?");
}

// Loops until the user cancels or a name is settled. Scripted runs end as well: once the file
// queue is empty, the next round is a cancel.
std::optional<FileDialogAnswer> PromptSaveFile(const FileDialogRequest& request)
{
    // A copy, because a declined replacement changes the name and filter to reopen with while the
    // caller's request stays as it was.
    FileDialogRequest shown = request;
    for (;;) {
        const std::optional<FileDialogAnswer> typed = CurrentDialogResponder().SaveFile(shown);
        if (!typed || typed->fileName.isEmpty())
            return std::nullopt;
        const FileDialogAnswer answer = SaveTarget(request, typed->fileName, typed->filterIndex);
        const QFileInfo target(answer.fileName);
        // The order matters: the caller's refusal test runs only for an existing file that would
        // otherwise be asked about, and the question comes last, when nothing before it has
        // settled the matter. A folder of that name is returned without a question, as there is no
        // file to replace.
        if (!request.overwritePrompt || !target.exists() || target.isDir() ||
            (request.refusedTarget && request.refusedTarget(answer.fileName)) ||
            AskYesNo(ReplaceQuestion(answer.fileName)) == MessageResult::Yes)
            return answer;
        // Not replaced: the dialog comes back at the name it would have written.
        shown.fileName = answer.fileName;
        // Kept in step with the name: if "a" under "All files" became "a.txt" and moved to the
        // text filter, the dialog reopens with that filter selected.
        shown.filterIndex = answer.filterIndex;
    }
}

std::optional<std::uint32_t> PromptColor(std::uint32_t color, const QString& title)
{
    return CurrentDialogResponder().ChooseColor(ColorDialogRequest{color, title});
}

std::optional<QFont> PromptFont(const QFont& font, const QString& title)
{
    return CurrentDialogResponder().ChooseFont(FontDialogRequest{font, title});
}

}  // namespace platform
