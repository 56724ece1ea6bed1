#include "viewers/common/ViewerWindow.h"

#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "platform/HandOverFile.h"
#include "platform/MemoryReserve.h"
#include "widgets/ImageLists.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>

#include <exception>
#include <fstream>
#include <istream>
#include <new>
#include <stdexcept>
#include <system_error>

QString FirstFreePlotName(const QString& folder, const QString& extension)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Plot%1").arg(n);
        if (!QFile::exists(dir.filePath(name + QLatin1Char('.') + extension)))
            return name;
    }
}

QString PlotCaption(const char* program, const QString& plotName)
{
    const QString caption = QString::fromLatin1(program);
    return plotName.isEmpty() ? caption : caption + QStringLiteral(" - ") + plotName;
}

void ShowErrorBox(const QString& text)
{
    platform::MessageDlg(text, platform::MessageKind::Error, platform::MessageButtons::Ok);
}

QString WithReason(const QString& boxText, const QString& reason)
{
    if (reason.isEmpty())
        return boxText;
    return boxText +
           (boxText.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) +
           reason;
}

QAction* AddMenuItem(QMenu* menu, const char* name, const char* caption, const char* shortcut)
{
    auto* item = new QAction(QString::fromUtf8(caption), menu);
    item->setObjectName(QString::fromLatin1(name));
    if (shortcut) {
        item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        item->setShortcutContext(Qt::WindowShortcut);
    }
    menu->addAction(item);
    return item;
}

void ShowPictures(const TImageList& list, std::initializer_list<std::pair<QAction*, int>> pictures)
{
    for (const auto& [action, index] : pictures)
        action->setIcon(list.Icon(index));
}

HandOverLoad LoadPlotHandOver(const QString& folder,
                              const std::function<void(platform::BinaryReader&)>& load,
                              PlotHandOverRead* keptUntilShown, std::exception_ptr* failure)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(kPlotHandOverName));
    if (!QFile::exists(path))
        return HandOverLoad::None;
    const auto read = [&load](std::istream& file) {
        platform::BinaryReader reader(file);
        load(reader);
    };
    try {
        if (!keptUntilShown) {
            // Deleted afterwards only while the name still refers to the file
            // read: a newer hand-over renamed into place meanwhile stays.
            platform::LoadHandOverFile(path, read);
            return HandOverLoad::Loaded;
        }
        // Identified before it is opened, for the same check when it goes.
        const platform::FileIdentity identity = platform::IdentifyFile(path);
        std::ifstream file(platform::NativePath(path), std::ios::binary);
        if (!file)
            throw std::runtime_error("The hand-over file cannot be opened.");
        read(file);
        *keptUntilShown = PlotHandOverRead{path, identity};
    } catch (const std::exception&) {
        if (failure)
            *failure = std::current_exception();
        platform::RenewMemoryReserve();  // after a refusal: the next one finds a reserve
        return HandOverLoad::Refused;
    }
    return HandOverLoad::Loaded;
}

void RemovePlotHandOver(PlotHandOverRead& read)
{
    if (!read.file.valid)
        return;
    platform::RemoveIfSameFile(read.path, read.file);
    read = PlotHandOverRead{};
}

PlotSaveAs SavePlotAs(platform::FileDialogRequest& dialog, const char* extension,
                      const std::function<void(platform::BinaryWriter&)>& write)
{
    PlotSaveAs result;
    const std::optional<platform::FileDialogAnswer> chosen = platform::PromptSaveFile(dialog);
    if (!chosen)
        return result;
    dialog.filterIndex = chosen->filterIndex;

    // The dialog asked about the name as typed; a different file that the
    // save would replace is asked about here.
    const std::optional<QString> target =
        platform::ForcedExtensionTarget(chosen->fileName, QString::fromLatin1(extension));
    if (!target)
        return result;
    const QFileInfo info(chosen->fileName);
    result.stem = info.completeBaseName();
    result.folder = QDir::toNativeSeparators(info.absolutePath());
    bool written = false;
    std::error_code error;
    try {
        written = platform::WriteFileAtomically(platform::NativePath(*target), write, error);
    } catch (const std::bad_alloc&) {
        error = std::make_error_code(std::errc::not_enough_memory);
    } catch (const std::exception&) {
        written = false;
    }
    result.outcome = written                            ? PlotSaveAs::Outcome::Written
                     : platform::IsMemoryRefusal(error) ? PlotSaveAs::Outcome::Refused
                                                        : PlotSaveAs::Outcome::Failed;
    return result;
}

void SaveRefused() noexcept { platform::ShowMemoryRefusal("The file was not saved."); }

void SettingsRefused() noexcept { platform::ShowMemoryRefusal("The settings were not saved."); }
