// Message boxes and common file dialogs of all programs of the suite.
//
// Every box and dialog goes through one replaceable responder. The default
// responder shows real Qt dialogs; a test installs a ScriptedDialogResponder
// to answer them and to read what would have been shown.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace platform {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

// One request for a common open or save dialog. `filter` uses Qt's form
// ("Project files (*.emm);;All files (*)"); `filterIndex` is 1-based as the
// forms keep it, and the chosen index is written back.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString initialDir;
    QString fileName;
    QString defaultExt;  // without the dot; for a bare name under a filter naming no extension
    int filterIndex = 1;
    bool overwritePrompt = true;  // save dialogs only
    bool multiSelect = false;     // open dialogs only: several files may be chosen
    // Files (absolute paths) the dialog never lists, whatever its filter:
    // the program's own work files in a dialog of projects.
    QStringList hiddenFiles;
    // Save dialogs only: true for a file (the name PromptSaveFile answers)
    // that the command refuses to write. Such an answer is returned without
    // the replace question, so the command's refusal is the first thing
    // the user is told.
    std::function<bool(const QString& fileName)> refusedTarget;
};

struct FileDialogAnswer {
    QString fileName;  // the (first) file chosen
    int filterIndex = 1;
    QStringList fileNames;  // every file chosen, in the dialog's order (fileName alone when empty)
};

// One request for the colour chooser. Colours are 0x00BBGGRR values, as the
// canvas and the settings keep them.
struct ColorDialogRequest {
    std::uint32_t color = 0;  // shown first
    QString title;
};

// One request for the font chooser.
struct FontDialogRequest {
    QFont font;  // shown first
    QString title;
};

class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    virtual MessageResult Message(MessageKind kind, const QString& caption, const QString& text,
                                  MessageButtons buttons) = 0;
    virtual std::optional<FileDialogAnswer> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<FileDialogAnswer> SaveFile(const FileDialogRequest& request) = 0;
    // The chosen colour (0x00BBGGRR), or nothing when the chooser was cancelled.
    virtual std::optional<std::uint32_t> ChooseColor(const ColorDialogRequest& request) = 0;
    // The chosen font, or nothing when the chooser was cancelled.
    virtual std::optional<QFont> ChooseFont(const FontDialogRequest& request) = 0;
};

// Real dialogs, parented to the active window. A request with hidden files
// gets Qt's own dialog (MakeFileDialog), which can leave them out; the
// others get the platform's.
class QtDialogResponder : public DialogResponder {
public:
    MessageResult Message(MessageKind kind, const QString& caption, const QString& text,
                          MessageButtons buttons) override;
    std::optional<FileDialogAnswer> OpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogAnswer> SaveFile(const FileDialogRequest& request) override;
    std::optional<std::uint32_t> ChooseColor(const ColorDialogRequest& request) override;
    std::optional<QFont> ChooseFont(const FontDialogRequest& request) override;
};

// Scripted answers for tests. Messages that find no queued answer get the
// first button of their set (Ok or Yes); file dialogs, colour and font
// choosers with no queued answer are cancelled. Everything shown is recorded in order.
class ScriptedDialogResponder : public DialogResponder {
public:
    struct Shown {
        MessageKind kind;
        QString caption;
        QString text;
        MessageButtons buttons;
    };
    struct FileShown {
        bool save;
        FileDialogRequest request;
    };

    void QueueAnswer(MessageResult r) { answers.push_back(r); }
    void QueueFile(const QString& name, int filterIndex = 1)
    {
        files.push_back(FileDialogAnswer{name, filterIndex, {}});
    }
    // Several files chosen at once in a dialog that allows it.
    void QueueFiles(const QStringList& names, int filterIndex = 1)
    {
        files.push_back(FileDialogAnswer{names.value(0), filterIndex, names});
    }
    void QueueFileCancel() { files.push_back(std::nullopt); }
    void QueueColor(std::uint32_t color) { colors.push_back(color); }
    void QueueColorCancel() { colors.push_back(std::nullopt); }
    void QueueFont(const QFont& font) { fonts.push_back(font); }
    void QueueFontCancel() { fonts.push_back(std::nullopt); }

    MessageResult Message(MessageKind kind, const QString& caption, const QString& text,
                          MessageButtons buttons) override;
    std::optional<FileDialogAnswer> OpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogAnswer> SaveFile(const FileDialogRequest& request) override;
    std::optional<std::uint32_t> ChooseColor(const ColorDialogRequest& request) override;
    std::optional<QFont> ChooseFont(const FontDialogRequest& request) override;

    // Texts of every message shown so far, in order.
    QStringList Texts() const;

    std::vector<Shown> shown;
    std::vector<FileShown> fileDialogs;
    std::deque<MessageResult> answers;
    std::deque<std::optional<FileDialogAnswer>> files;
    std::vector<ColorDialogRequest> colorDialogs;
    std::deque<std::optional<std::uint32_t>> colors;
    std::vector<FontDialogRequest> fontDialogs;
    std::deque<std::optional<QFont>> fonts;
};

// The Qt file dialog (not the platform's) QtDialogResponder shows for a
// request with hidden files: at the request's folder and file, filter and
// mode, listing none of the hidden files.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, bool save);

// The Qt message box QtDialogResponder shows for a message, parented to
// `parent`: its icon by `kind`, its buttons by `buttons`.
std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& caption,
                                            const QString& text, MessageButtons buttons,
                                            QWidget* parent = nullptr);

// Installs a responder (nullptr restores the Qt one); returns the previous.
DialogResponder* SetDialogResponder(DialogResponder* responder);
DialogResponder& CurrentDialogResponder();

// Installs a responder for the lifetime of the guard.
class ScopedDialogResponder {
public:
    explicit ScopedDialogResponder(DialogResponder& r) : previous_(SetDialogResponder(&r)) {}
    ~ScopedDialogResponder() { SetDialogResponder(previous_); }
    ScopedDialogResponder(const ScopedDialogResponder&) = delete;
    ScopedDialogResponder& operator=(const ScopedDialogResponder&) = delete;

private:
    DialogResponder* previous_;
};

// The application's title, used as the caption of plain message boxes.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// Plain information box with an OK button.
void ShowMessage(const QString& text);
// The message dialog of the forms: kind, button set, the answer.
MessageResult MessageDlg(const QString& text, MessageKind kind, MessageButtons buttons);
// Convenience wrappers.
void ShowError(const QString& text);
void ShowWarning(const QString& text);
void ShowInformation(const QString& text);

// Writes `message` and a line end to stderr, allocating nothing: what a
// failure's box says when the box itself cannot be shown.
void WriteToStandardError(const char* message) noexcept;
// A failure's box that never throws: `makeText()` gives its text, shown as
// a box of `kind`; when the text or the box cannot be made (no memory left
// for them) `fallback`, a text made beforehand, goes to stderr instead.
template <class MakeText>
void ShowFailureBox(MessageKind kind, const MakeText& makeText, const char* fallback) noexcept
{
    try {
        MessageDlg(makeText(), kind, MessageButtons::Ok);
    } catch (...) {
        WriteToStandardError(fallback);
    }
}
// The box of a refused allocation that the program has handled and goes on
// from: "Not enough memory." and, after it, what was not done (`notDone`,
// "The plot was not shown."). The box is made in the room of the memory
// reserve (given back first when it is still held), on stderr when even that
// box cannot be made; the reserve is taken again after it
// (RenewMemoryReserve), so that the next refusal finds one to spend. Never
// throws.
void ShowMemoryRefusal(const char* notDone) noexcept;
MessageResult AskYesNo(const QString& text);
MessageResult AskYesNoCancel(const QString& text);

std::optional<FileDialogAnswer> PromptOpenFile(const FileDialogRequest& request);
// The save dialog. The answer is the file that will be written: a name typed
// with an extension is kept, and when one of the filters lists that extension
// the answer selects that filter (so it decides the format); a bare name gets
// the chosen filter's extension (the request's `defaultExt` under a filter
// that names none, such as "All files"). When
// `overwritePrompt` is set and that file exists, asks "<path> already
// exists.\nDo you want to replace it?" (not for a file `refusedTarget`
// names); any answer but Yes shows the dialog again. The responders
// themselves only return the name as typed.
std::optional<FileDialogAnswer> PromptSaveFile(const FileDialogRequest& request);
// The name and filter a save writes for a name typed under `filterIndex`
// (the rule of PromptSaveFile, without the question).
FileDialogAnswer SaveTarget(const FileDialogRequest& request, const QString& typed,
                            int filterIndex);
// "<path> already exists.\nDo you want to replace it?" with native separators.
QString ReplaceQuestion(const QString& path);

// The file a save writes when its extension is forced: the chosen name's
// folder and base name with `extension` (no dot). When that is another file
// than the one the dialog confirmed and it exists, asks "<path> already
// exists.\nDo you want to replace it?"; no answer but Yes gives nullopt.
std::optional<QString> ForcedExtensionTarget(const QString& chosen, const QString& extension);
// The colour chooser, starting at `color` (0x00BBGGRR); nothing when cancelled.
std::optional<std::uint32_t> PromptColor(std::uint32_t color, const QString& title = QString());
// The font chooser, starting at `font`; nothing when cancelled.
std::optional<QFont> PromptFont(const QFont& font, const QString& title = QString());

}  // namespace platform
