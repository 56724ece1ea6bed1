// What the viewer windows share: the first free plot name, the caption, the
// error box, menu items and their pictures, the hand-over load and Save As.
#include "platform/Dialogs.h"
#include "viewers/common/ViewerWindow.h"
#include "widgets/ImageLists.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ViewerWindow, FirstFreePlotNameSkipsSavedPlotsOfItsOwnKindOnly)
{
    const struct {
        const char* name;
        QStringList files;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"empty folder", {}, "plt", "Plot1"},
        {"two saved", {"Plot1.plt", "Plot2.plt"}, "plt", "Plot3"},
        {"a gap is taken", {"Plot2.plr"}, "plr", "Plot1"},
        {"other kinds do not count", {"Plot1.p3d", "Plot1.plr"}, "plt", "Plot1"},
        {"a name without extension does not count", {"Plot1"}, "p3d", "Plot1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString& f : c.files) {
            QFile file(QDir(dir.path()).filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(FirstFreePlotName(dir.path(), QString::fromLatin1(c.extension)), c.expected);
    }
}

TEST(ViewerWindow, CaptionNamesThePlotWhenThereIsOne)
{
    EXPECT_EQ(PlotCaption("DA-Virez", QStringLiteral("beam")), "DA-Virez - beam");
    EXPECT_EQ(PlotCaption("VL-3D Pattern", QString()), "VL-3D Pattern");
}

TEST(ViewerWindow, ErrorBoxHasTheErrorKindAndOneOkButton)
{
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder scope{dialogs};
    ShowErrorBox(QStringLiteral("Can't open file"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Can't open file");
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].buttons, platform::MessageButtons::Ok);
}

TEST(ViewerWindow, MenuItemsCarryNameCaptionAndWindowShortcut)
{
    QMenu menu;
    QAction* save = AddMenuItem(&menu, "SaveAs1", "&Save As...", "Ctrl+S");
    QAction* polar = AddMenuItem(&menu, "Degrees1", "Angle [°]", nullptr);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0], save);
    EXPECT_EQ(menu.actions()[1], polar);
    EXPECT_EQ(save->objectName(), "SaveAs1");
    EXPECT_EQ(save->text(), "&Save As...");
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(save->shortcutContext(), Qt::WindowShortcut);
    // The caption is UTF-8: the degree sign is one character.
    EXPECT_EQ(polar->text(), QStringLiteral("Angle [\u00B0]"));
    EXPECT_TRUE(polar->shortcut().isEmpty());
}

TEST(ViewerWindow, PicturesGoToTheirActions)
{
    TImageList list(16, 16);
    PaintViewerPictures(list);
    QAction open;
    QAction print;
    ShowPictures(list, {{&open, ViewerPicture::Open}, {&print, ViewerPicture::Print}});
    EXPECT_EQ(open.icon().pixmap(QSize(16, 16), 2.0).toImage(),
              list.Picture(ViewerPicture::Open).toImage());
    EXPECT_EQ(print.icon().pixmap(QSize(16, 16), 2.0).toImage(),
              list.Picture(ViewerPicture::Print).toImage());
}

std::string FileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(none)";
    return f.readAll().toStdString();
}

void PutFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

TEST(ViewerWindow, HandOverIsLoadedAndDeletedOrRefusedAndKept)
{
    // With the file kept until shown, it is deleted only by RemovePlotHandOver
    // afterwards, and only while its name still refers to the file read.
    enum class Later { No, Kept, KeptThenReplaced };
    struct Case {
        const char* name;
        const char* file;  // null: no hand-over file
        bool loadThrows;
        Later later;
        HandOverLoad outcome;
        const char* leftByLoad;  // the file after the load
        const char* left;        // the file after RemovePlotHandOver, when kept
    } cases[] = {
        {"NoFile", nullptr, false, Later::No, HandOverLoad::None, "(none)", nullptr},
        {"Loaded", "plot", false, Later::No, HandOverLoad::Loaded, "(none)", nullptr},
        {"Refused", "plot", true, Later::No, HandOverLoad::Refused, "plot", nullptr},
        {"KeptNoFile", nullptr, false, Later::Kept, HandOverLoad::None, "(none)", "(none)"},
        {"KeptLoaded", "plot", false, Later::Kept, HandOverLoad::Loaded, "plot", "(none)"},
        {"KeptRefused", "plot", true, Later::Kept, HandOverLoad::Refused, "plot", "plot"},
        {"KeptThenReplaced", "plot", false, Later::KeptThenReplaced, HandOverLoad::Loaded, "plot",
         "newer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = QDir(dir.path()).filePath("Zavuz.tmp");
        if (c.file)
            PutFile(path, c.file);
        std::string read;
        PlotHandOverRead kept;
        const HandOverLoad outcome = LoadPlotHandOver(
            dir.path(),
            [&](platform::BinaryReader& in) {
                read.resize(4);
                in.Bytes(read.data(), 4);
                if (c.loadThrows)
                    throw std::runtime_error("refused");
            },
            c.later == Later::No ? nullptr : &kept);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(read, c.file ? "plot" : "");
        EXPECT_EQ(FileBytes(path), c.leftByLoad);
        if (c.later == Later::No)
            continue;
        EXPECT_EQ(kept.path, outcome == HandOverLoad::Loaded ? path : QString());
        if (c.later == Later::KeptThenReplaced) {
            const QString newer = QDir(dir.path()).filePath("Zavuz.new");
            PutFile(newer, "newer");
            ASSERT_EQ(std::rename(newer.toStdString().c_str(), path.toStdString().c_str()), 0);
        }
        RemovePlotHandOver(kept);
        EXPECT_EQ(FileBytes(path), c.left);
        EXPECT_FALSE(kept.file.valid);
        EXPECT_EQ(kept.path, QString());
        // A second removal deletes nothing.
        PutFile(path, "again");
        RemovePlotHandOver(kept);
        EXPECT_EQ(FileBytes(path), "again");
    }
}

// A viewer's start claims the hand-over of its folder (the current one):
// the name is gone at once, so that a start that ends before its window
// reads the plot leaves nothing for a later start to show, and the window's
// load reads the claimed file all the same, once. A load in another folder
// reads that folder's own file; a newer hand-over renamed into place after
// the claim stays for the next start; a name that is no regular file (a
// pipe, which would block the start) is not claimed.
TEST(ViewerWindow, ClaimedHandOverIsGoneAtOnceAndLoadedOnce)
{
    enum class Kind { None, File, Refused, Pipe, NewerAfterClaim };
    struct Case {
        const char* name;
        Kind kind;
        HandOverLoad outcome;  // the window's load in the claimed folder
        const char* read;      // what it read
        const char* left;      // the folder's "Zavuz.tmp" after the claim, and after the load
    } cases[] = {
        {"NoFile", Kind::None, HandOverLoad::None, "", "(none)"},
        {"Loaded", Kind::File, HandOverLoad::Loaded, "plot", "(none)"},
        {"RefusedAndGone", Kind::Refused, HandOverLoad::Refused, "plot", "(none)"},
        {"NewerAfterTheClaimStays", Kind::NewerAfterClaim, HandOverLoad::Loaded, "plot", "newer"},
    };
    const QString before = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QTemporaryDir other;
        ASSERT_TRUE(dir.isValid() && other.isValid());
        const QString path = QDir(dir.path()).filePath("Zavuz.tmp");
        if (c.kind != Kind::None)
            PutFile(path, "plot");
        PutFile(QDir(other.path()).filePath("Zavuz.tmp"), "else");
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        ClaimPlotHandOver();
        ASSERT_TRUE(QDir::setCurrent(before));
        EXPECT_EQ(FileBytes(path), "(none)") << "gone at the claim";
        if (c.kind == Kind::NewerAfterClaim)
            PutFile(path, "newer");

        // A load that reads the first bytes and, with `refuse`, then refuses them.
        const auto loadInto = [](std::string& read, bool refuse) {
            return [&read, refuse](platform::BinaryReader& in) {
                read.resize(4);
                in.Bytes(read.data(), 4);
                if (refuse)
                    throw std::runtime_error("refused");
            };
        };
        const bool refuse = c.kind == Kind::Refused;
        // Another folder's load reads its own file and leaves the claim.
        std::string elsewhere;
        EXPECT_EQ(LoadPlotHandOver(other.path(), loadInto(elsewhere, false)), HandOverLoad::Loaded);
        EXPECT_EQ(elsewhere, "else");

        std::string read;
        PlotHandOverRead kept;
        EXPECT_EQ(LoadPlotHandOver(dir.path(), loadInto(read, refuse), &kept), c.outcome);
        EXPECT_EQ(read, c.read);
        EXPECT_FALSE(kept.file.valid) << "nothing left to remove";
        EXPECT_EQ(FileBytes(path), c.left);
        // The claim is read once: a second load finds the folder as it is.
        std::string again;
        EXPECT_EQ(LoadPlotHandOver(dir.path(), loadInto(again, false), &kept),
                  c.kind == Kind::NewerAfterClaim ? HandOverLoad::Loaded : HandOverLoad::None);
        RemovePlotHandOver(kept);
    }

    // A pipe of that name is left alone, and the start does not wait for a
    // writer.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = QDir(dir.path()).filePath("Zavuz.tmp");
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ClaimPlotHandOver();
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_TRUE(QFileInfo::exists(pipe));
}

// Whatever the hand-over holds, the claimed file reads as the file did by
// name: random contents of random lengths (none to some megabytes, across
// the stream's buffer sizes) read back byte for byte.
TEST(ViewerWindow, ClaimedHandOverReadsAsTheFileByName)
{
    std::mt19937 random(20261215);
    const QString before = QDir::currentPath();
    for (int k = 0; k < 40; ++k) {
        std::uniform_int_distribution<std::size_t> length(0, k < 20 ? 70000 : 3000000);
        std::string bytes(length(random), '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xFF);
        SCOPED_TRACE(bytes.size());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        PutFile(QDir(dir.path()).filePath("Zavuz.tmp"), bytes);
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        ClaimPlotHandOver();
        ASSERT_TRUE(QDir::setCurrent(before));
        std::string read;
        EXPECT_EQ(LoadPlotHandOver(dir.path(),
                                   [&read, &bytes](platform::BinaryReader& in) {
                                       read.resize(bytes.size());
                                       if (!bytes.empty())
                                           in.Bytes(read.data(), bytes.size());
                                   }),
                  HandOverLoad::Loaded);
        EXPECT_TRUE(read == bytes);
    }
}

TEST(ViewerWindow, SaveAsWritesTheStemWithTheViewersExtension)
{
    using Outcome = PlotSaveAs::Outcome;
    struct Case {
        const char* name;
        const char* typed;     // null: the dialog is cancelled
        const char* existing;  // a file already in the folder, or null
        bool replaceAnswer;    // the answer to the replace question
        bool writerThrows;
        Outcome outcome;
        const char* target;  // the file that holds "body" afterwards, or null
    } cases[] = {
        {"Cancelled", nullptr, nullptr, false, false, Outcome::Cancelled, nullptr},
        {"TypedWithTheExtension", "beam.plr", nullptr, false, false, Outcome::Written, "beam.plr"},
        {"OtherExtensionIsReplaced", "beam.txt", nullptr, false, false, Outcome::Written,
         "beam.plr"},
        {"ReplacingAnotherFileAskedAndRefused", "beam.txt", "beam.plr", false, false,
         Outcome::Cancelled, nullptr},
        {"ReplacingAnotherFileAskedAndAccepted", "beam.txt", "beam.plr", true, false,
         Outcome::Written, "beam.plr"},
        {"WriterFails", "beam.plr", nullptr, false, true, Outcome::Failed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        platform::ScriptedDialogResponder dialogs;
        platform::ScopedDialogResponder scope(dialogs);
        if (c.typed)
            dialogs.QueueFile(QDir(dir.path()).filePath(c.typed), 2);
        else
            dialogs.QueueFileCancel();
        if (c.existing) {
            PutFile(QDir(dir.path()).filePath(c.existing), "old");
            dialogs.QueueAnswer(c.replaceAnswer ? platform::MessageResult::Yes
                                                : platform::MessageResult::No);
        }
        platform::FileDialogRequest request;
        const PlotSaveAs saved = SavePlotAs(request, "plr", [&](platform::BinaryWriter& out) {
            out.Bytes("body", 4);
            if (c.writerThrows)
                throw std::runtime_error("no");
        });
        EXPECT_EQ(saved.outcome, c.outcome);
        if (c.outcome != Outcome::Cancelled) {
            EXPECT_EQ(saved.stem, "beam");
            EXPECT_EQ(saved.folder, QDir::toNativeSeparators(dir.path()));
            EXPECT_EQ(request.filterIndex, 2);
        }
        if (c.target) {
            EXPECT_EQ(FileBytes(QDir(dir.path()).filePath(c.target)), "body");
        }
        if (c.existing && !c.replaceAnswer) {
            EXPECT_EQ(FileBytes(QDir(dir.path()).filePath(c.existing)), "old");
        }
        if (c.writerThrows) {
            EXPECT_EQ(FileBytes(QDir(dir.path()).filePath("beam.plr")), "(none)");
        }
    }
}

}  // namespace
