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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <istream>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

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

namespace {

// The hand-over file ClaimPlotHandOver took: its descriptor (-1: none) and
// the folder it was taken from (device and inode).
struct ClaimedHandOver {
    int descriptor = -1;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
};
ClaimedHandOver gClaimed;

// Whether `folder` is the folder the claimed file was taken from.
bool ClaimedFrom(const QString& folder)
{
    struct stat info {};
    return gClaimed.descriptor >= 0 && ::stat(QFile::encodeName(folder).constData(), &info) == 0 &&
           info.st_dev == gClaimed.folderDevice && info.st_ino == gClaimed.folderInode;
}

}  // namespace

void ClaimPlotHandOver() noexcept
{
    // Not blocking on a pipe of that name; a link is followed, as a load by
    // name follows it.
    const int descriptor = ::open(kPlotHandOverName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return;
    struct stat opened {};
    struct stat named {};
    struct stat folder {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::stat(".", &folder) != 0 || ::stat(kPlotHandOverName, &named) != 0 ||
        named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        ::close(descriptor);
        return;
    }
    // A link at the name goes, not the file it names, which is read through
    // the descriptor.
    if (::unlink(kPlotHandOverName) != 0) {
        ::close(descriptor);
        return;
    }
    if (gClaimed.descriptor >= 0)
        ::close(gClaimed.descriptor);
    gClaimed = ClaimedHandOver{descriptor, folder.st_dev, folder.st_ino};
}

HandOverLoad LoadPlotHandOver(const QString& folder,
                              const std::function<void(platform::BinaryReader&)>& load,
                              PlotHandOverRead* keptUntilShown, std::exception_ptr* failure)
{
    const auto read = [&load](std::istream& file) {
        platform::BinaryReader reader(file);
        load(reader);
    };
    if (ClaimedFrom(folder)) {
        // Read once, through the descriptor (closed at the end): the name is
        // gone already.
        struct Descriptor {
            int number;
            ~Descriptor() { ::close(number); }
        } const claimed{std::exchange(gClaimed.descriptor, -1)};
        try {
            std::ifstream file("/proc/self/fd/" + std::to_string(claimed.number), std::ios::binary);
            if (!file)
                throw std::runtime_error("The hand-over file cannot be opened.");
            read(file);
        } catch (const std::exception&) {
            if (failure)
                *failure = std::current_exception();
            platform::RenewMemoryReserve();
            return HandOverLoad::Refused;
        }
        return HandOverLoad::Loaded;
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(kPlotHandOverName));
    if (!QFile::exists(path))
        return HandOverLoad::None;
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
