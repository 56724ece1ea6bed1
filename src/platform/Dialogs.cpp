#include "platform/Dialogs.h"

#include "platform/Canvas.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>

#include <utility>

namespace platform {

namespace {

QtDialogResponder& QtResponder()
{
    static QtDialogResponder r;
    return r;
}

DialogResponder* g_responder = nullptr;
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
    return QMessageBox::Ok;
}

MessageResult DefaultAnswer(MessageButtons b)
{
    return (b == MessageButtons::YesNo || b == MessageButtons::YesNoCancel) ? MessageResult::Yes
                                                                            : MessageResult::Ok;
}

QString WithDefaultExt(const QString& name, const QString& ext)
{
    if (name.isEmpty() || ext.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + ext;
}

// Qt filters are separated by ";;"; returns the 1-based index of `chosen`.
int FilterIndexOf(const QString& filters, const QString& chosen)
{
    const QStringList list = filters.split(QStringLiteral(";;"));
    const int i = list.indexOf(chosen);
    return i < 0 ? 1 : i + 1;
}

QString FilterAt(const QString& filters, int index)
{
    const QStringList list = filters.split(QStringLiteral(";;"));
    if (index < 1 || index > list.size())
        return QString();
    return list.at(index - 1);
}

// The path a file dialog opens at: the request's file name in its folder, or
// the folder alone.
QString StartPath(const FileDialogRequest& request)
{
    if (request.fileName.isEmpty())
        return request.initialDir;
    return QFileInfo(QDir(request.initialDir), request.fileName).filePath();
}

// Takes the next scripted file answer; none queued or a queued cancel is a cancel.
std::optional<FileDialogAnswer> NextFile(std::deque<std::optional<FileDialogAnswer>>& files,
                                         const QString& ext)
{
    if (files.empty())
        return std::nullopt;
    std::optional<FileDialogAnswer> answer = std::move(files.front());
    files.pop_front();
    if (answer)
        answer->fileName = WithDefaultExt(answer->fileName, ext);
    return answer;
}

}  // namespace

MessageResult QtDialogResponder::Message(MessageKind kind, const QString& caption,
                                         const QString& text, MessageButtons buttons)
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
    QMessageBox box(icon, caption, text, ToQt(buttons), QApplication::activeWindow());
    switch (box.exec()) {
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

std::optional<FileDialogAnswer> QtDialogResponder::OpenFile(const FileDialogRequest& request)
{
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
    QString selected = FilterAt(request.filter, request.filterIndex);
    QFileDialog::Options options;
    if (!request.overwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    const QString name =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), request.title,
                                     StartPath(request), request.filter, &selected, options);
    if (name.isEmpty())
        return std::nullopt;
    return FileDialogAnswer{
        WithDefaultExt(name, request.defaultExt), FilterIndexOf(request.filter, selected), {}};
}

std::optional<std::uint32_t> QtDialogResponder::ChooseColor(const ColorDialogRequest& request)
{
    const QColor chosen = QColorDialog::getColor(QColor::fromRgba(ColorToArgb(request.color)),
                                                 QApplication::activeWindow(), request.title);
    if (!chosen.isValid())
        return std::nullopt;
    return ArgbToColor(chosen.rgba());
}

std::optional<QFont> QtDialogResponder::ChooseFont(const FontDialogRequest& request)
{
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
    shown.push_back(Shown{kind, caption, text, buttons});
    if (answers.empty())
        return DefaultAnswer(buttons);
    const MessageResult r = answers.front();
    answers.pop_front();
    return r;
}

std::optional<FileDialogAnswer> ScriptedDialogResponder::OpenFile(const FileDialogRequest& request)
{
    fileDialogs.push_back(FileShown{false, request});
    return NextFile(files, QString());
}

std::optional<FileDialogAnswer> ScriptedDialogResponder::SaveFile(const FileDialogRequest& request)
{
    fileDialogs.push_back(FileShown{true, request});
    return NextFile(files, request.defaultExt);
}

std::optional<std::uint32_t> ScriptedDialogResponder::ChooseColor(const ColorDialogRequest& request)
{
    colorDialogs.push_back(request);
    if (colors.empty())
        return std::nullopt;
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
void ShowInformation(const QString& text)
{
    MessageDlg(text, MessageKind::Information, MessageButtons::Ok);
}
std::optional<QString> ForcedExtensionTarget(const QString& chosen, const QString& extension)
{
    const QFileInfo info(chosen);
    const QString target =
        QDir(info.absolutePath()).filePath(info.completeBaseName() + u'.' + extension);
    if (QFileInfo(target).absoluteFilePath() != info.absoluteFilePath() && QFile::exists(target) &&
        AskYesNo(QDir::toNativeSeparators(target) +
                 QStringLiteral(" already exists.\nDo you want to replace it?")) !=
            MessageResult::Yes)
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

std::optional<FileDialogAnswer> PromptSaveFile(const FileDialogRequest& request)
{
    return CurrentDialogResponder().SaveFile(request);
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
