#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// The polar viewer's export dialog: four formats and "All Files".
FileDialogRequest ExportRequest(const QString& folder)
{
    FileDialogRequest req;
    req.filter = "ANT Files (*.ant);;Data Files (*.csv);;Text Files (*.txt);;"
                 "MSI Planet Files (*.msi);;All Files (*.*)";
    req.defaultExt = "ant";
    req.initialDir = folder;
    req.overwritePrompt = true;
    return req;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(SaveDialog, TheNameAndFilterWrittenFollowTheTypedExtensionOrTheChosenFilter)
{
    const FileDialogRequest req = ExportRequest("/data");
    struct Case {
        const char* typed;
        int filter;
        const char* name;
        int chosen;
    };
    const Case cases[] = {
        {"/data/radial1", 1, "/data/radial1.ant", 1},      // bare name: the filter's extension
        {"/data/radial1", 2, "/data/radial1.csv", 2},      // ... of the filter chosen
        {"/data/x.csv", 1, "/data/x.csv", 2},              // a known typed extension decides
        {"/data/X.MSI", 3, "/data/X.MSI", 4},              // in any case
        {"/data/yagi.5el", 3, "/data/yagi.5el", 3},        // an unknown one is kept too
        {"/data/radial1", 5, "/data/radial1.ant", 1},      // "All Files": the default extension
        {"/data/notes.dat", 5, "/data/notes.dat", 5},      // ... and a name of the user's own
        {"/data/pattern.txt", 5, "/data/pattern.txt", 3},  // ... unless a filter lists it
    };
    for (const Case& c : cases) {
        const FileDialogAnswer a = SaveTarget(req, c.typed, c.filter);
        EXPECT_EQ(a.fileName.toStdString(), c.name) << c.typed << " under " << c.filter;
        EXPECT_EQ(a.filterIndex, c.chosen) << c.typed << " under " << c.filter;
    }
}

TEST(SaveDialog, ABareNameOverAnExistingFileAsksAboutTheFileWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath("radial1.ant");
    WriteBytes(existing, "ANT pattern\r\n");

    struct Case {
        MessageResult answer;
        bool written;
    };
    for (const Case c : {Case{MessageResult::No, false}, Case{MessageResult::Yes, true}}) {
        ScriptedDialogResponder r;
        ScopedDialogResponder guard(r);
        r.QueueFile(dir.filePath("radial1"), 1);
        r.QueueAnswer(c.answer);
        // After No the dialog comes back; nothing more queued cancels it.
        const std::optional<FileDialogAnswer> a = PromptSaveFile(ExportRequest(dir.path()));
        ASSERT_EQ(r.shown.size(), 1u);
        EXPECT_EQ(r.shown[0].text, QDir::toNativeSeparators(existing) +
                                       " already exists.\nDo you want to replace it?");
        EXPECT_EQ(r.shown[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(a.has_value(), c.written);
        if (a) {
            EXPECT_EQ(a->fileName, existing);
        } else {
            ASSERT_EQ(r.fileDialogs.size(), 2u);
            EXPECT_EQ(r.fileDialogs[1].request.fileName, existing);
        }
        EXPECT_EQ(ReadAll(existing), QByteArray("ANT pattern\r\n"));
    }
}

TEST(SaveDialog, NoQuestionForANewFileOrWithoutOverwritePrompt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteBytes(dir.filePath("old.csv"), "x");
    ScriptedDialogResponder r;
    ScopedDialogResponder guard(r);
    r.QueueFile(dir.filePath("new"), 2);
    r.QueueFile(dir.filePath("old"), 2);
    FileDialogRequest req = ExportRequest(dir.path());
    const auto fresh = PromptSaveFile(req);
    req.overwritePrompt = false;
    const auto unasked = PromptSaveFile(req);
    ASSERT_TRUE(fresh && unasked);
    EXPECT_EQ(fresh->fileName, dir.filePath("new.csv"));
    EXPECT_EQ(unasked->fileName, dir.filePath("old.csv"));
    EXPECT_TRUE(r.shown.empty());
}

// Qt's own dialog of a request with hidden files lists every file of the
// folder that its filter shows but those, in an open and a save dialog.
TEST(FileDialogListing, HiddenFilesAreNotListed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    for (const char* name : {"Yagi.emm", "velmorundo.emm", "current.tmp", "notes.tmp"})
        WriteBytes(folder.filePath(name), "x");
    FileDialogRequest req;
    req.filter = "VELMOR File (*.emm);;All Files (*)";
    req.filterIndex = 2;
    req.initialDir = dir.path();
    req.hiddenFiles = {folder.filePath("velmorundo.emm"), folder.filePath("current.tmp")};
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(req, save);
        dialog->show();
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        // The folder is read in the background: its listing is complete
        // once the files that stay listed are there.
        QStringList listed;
        while (!listed.contains("Yagi.emm") || !listed.contains("notes.tmp")) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            listed.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                listed << view->model()->index(row, 0, root).data().toString();
        }
        listed.sort();
        EXPECT_EQ(listed, QStringList({"Yagi.emm", "notes.tmp"}));
        EXPECT_EQ(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->selectedNameFilter(), "All Files (*)");
        dialog->hide();
    }
}

// The name field of Qt's own dialog holds the name alone, in the folder the
// dialog shows: for a request without a folder (Save As of a project never
// saved, in the work folder) it read "./Project1".
TEST(FileDialogName, TheNameFieldShowsTheNameAloneInTheDialogsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QString initialDir;
        QString folder;  // the folder the dialog shows
    };
    const Case cases[] = {
        {"no folder: the current one", QString(), QDir::currentPath()},
        {"a folder", dir.path(), dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialogRequest req;
        req.filter = "VELMOR File (*.emm)";
        req.initialDir = c.initialDir;
        req.fileName = "Project1";
        for (const bool save : {true, false}) {
            SCOPED_TRACE(save ? "save" : "open");
            const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(req, save);
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), "Project1");
            EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(c.folder).canonicalPath());
        }
    }
}
