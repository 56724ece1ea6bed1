/*
 * Checks the platform layer by calling its free functions and canvases and comparing what they
 * return, record or leave on disk. Dialog, launch and file calls go through a responder or file
 * layer that a scoped guard installs, so a test scripts the answers, makes its calls and then
 * reads the recorded requests. The file tests work in temporary folders and look at both the
 * target name and its ".tmp~" neighbour after successful and failed writes. Canvas results are
 * read from recorded operations or from pixels of an image, and printing results are rectangles in
 * printer dots worked out by hand in the tables.
 */
#include "platform/BinaryIO.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/HandOverFile.h"
#include "platform/Launcher.h"
#include "platform/Printing.h"
#include "support/PdfPrinter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

using namespace platform;

// A question takes the next queued answer, while ShowError takes none. All three calls are
// recorded in order, so shown holds three entries although one answer was queued.
TEST(Dialogs, ScriptedResponderAnswersAndRecordsText)
{
    // The responder is declared before its guard, so it outlives the guard that refers to it; the
    // other scripted tests keep the same order.
    ScriptedDialogResponder r;
    ScopedDialogResponder guard(r);
    r.QueueAnswer(MessageResult::No);
    EXPECT_EQ(AskYesNoCancel("Do you want to save changes to Project1?"), MessageResult::No);
    ShowError("Can't open or read NEC file.");
    // No queued answer: a question defaults to its first button.
    EXPECT_EQ(AskYesNo("Are you sure you want to exit VELMOR?"), MessageResult::Yes);
    ASSERT_EQ(r.shown.size(), 3u);
    EXPECT_EQ(r.Texts(), QStringList({"Do you want to save changes to Project1?",
                                      "Can't open or read NEC file.",
                                      "Are you sure you want to exit VELMOR?"}));
    EXPECT_EQ(r.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(r.shown[1].kind, MessageKind::Error);
}

// The queued name has no extension, so the save prompt turns "/tmp/antenna" into
// "/tmp/antenna.emm". A queued cancel comes back as an empty optional, and the cancelled dialog is
// still recorded.
TEST(Dialogs, ScriptedFileDialogsAppendDefaultExtensionOnSave)
{
    ScriptedDialogResponder r;
    ScopedDialogResponder guard(r);
    r.QueueFile("/tmp/antenna");
    r.QueueFileCancel();
    FileDialogRequest req;
    req.filter = "Project files (*.emm)";
    req.defaultExt = "emm";
    auto a = PromptSaveFile(req);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->fileName, "/tmp/antenna.emm");
    EXPECT_FALSE(PromptOpenFile(req).has_value());
    ASSERT_EQ(r.fileDialogs.size(), 2u);
    // One request object serves both prompts, so the save flag in the record comes from the
    // function called and not from the caller's request.
    EXPECT_TRUE(r.fileDialogs[0].save);
    EXPECT_FALSE(r.fileDialogs[1].save);
}

// Colours are held as 0x00BBGGRR, so the queued 0x0000FF00 is pure green. Each prompt records the
// colour it was opened with, whatever answer it gets, which is why three prompts leave three
// records for two queued answers.
TEST(Dialogs, ScriptedColourChooserAnswersInOrderAndCancelsWhenEmpty)
{
    ScriptedDialogResponder r;
    ScopedDialogResponder guard(r);
    r.QueueColor(0x0000FF00u);
    r.QueueColorCancel();
    EXPECT_EQ(PromptColor(0x00C0C0C0u, "Axes"), std::optional<std::uint32_t>(0x0000FF00u));
    EXPECT_FALSE(PromptColor(0x00FFFFFFu).has_value());
    EXPECT_FALSE(PromptColor(0x00000000u).has_value());  // nothing queued: cancelled
    ASSERT_EQ(r.colorDialogs.size(), 3u);
    EXPECT_EQ(r.colorDialogs[0].color, 0x00C0C0C0u);
    EXPECT_EQ(r.colorDialogs[0].title.toStdString(), "Axes");
    EXPECT_EQ(r.colorDialogs[1].color, 0x00FFFFFFu);
}

// The chosen font comes from the queue with its family and bold flag, while the record keeps the
// font the dialog was opened with. An empty queue acts as a cancel, so a test that forgets an
// answer gets no font.
TEST(Dialogs, ScriptedFontChooserAnswersInOrderAndCancelsWhenEmpty)
{
    ScriptedDialogResponder r;
    ScopedDialogResponder guard(r);
    QFont bold("Verdana", 12);
    bold.setBold(true);
    r.QueueFont(bold);
    r.QueueFontCancel();
    const QFont start("Tahoma", 9);
    const std::optional<QFont> first = PromptFont(start, "Title");
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->bold());
    EXPECT_EQ(first->family(), "Verdana");
    EXPECT_FALSE(PromptFont(start).has_value());
    EXPECT_FALSE(PromptFont(start).has_value());  // nothing queued: cancelled
    ASSERT_EQ(r.fontDialogs.size(), 3u);
    EXPECT_EQ(r.fontDialogs[0].font.family(), "Tahoma");
    EXPECT_EQ(r.fontDialogs[0].title, "Title");
}

// Guards nest: the inner one takes over for its block, and its destructor must put the outer
// responder back, not clear it, or the second message would not reach outer.
TEST(Dialogs, GuardRestoresPreviousResponder)
{
    ScriptedDialogResponder outer, inner;
    ScopedDialogResponder g1(outer);
    {
        ScopedDialogResponder g2(inner);
        ShowMessage("inner");
    }
    ShowMessage("outer");
    EXPECT_EQ(inner.Texts(), QStringList({"inner"}));
    EXPECT_EQ(outer.Texts(), QStringList({"outer"}));
}

// A suite program is given by its bare name and resolved against the executable's folder, not the
// working folder, which is only passed on to the started program.
TEST(Launcher, SuiteProgramsResolveNextToExecutableOnly)
{
    RecordingLaunchResponder r;
    ScopedLaunchResponder guard(r);
    EXPECT_TRUE(StartSuiteProgram("vl_lobes", "/tmp/work"));
    ASSERT_EQ(r.started.size(), 1u);
    EXPECT_EQ(r.started[0].program, QDir(ExecutableFolder()).filePath("vl_lobes"));
    EXPECT_EQ(r.started[0].workingFolder, "/tmp/work");
    EXPECT_TRUE(r.started[0].arguments.isEmpty());
    // Names with a folder part are refused, nothing is started.
    for (const char* bad : {"../vl_lobes", "/bin/sh", "sub/vl_graph", "", ".."})
        EXPECT_FALSE(StartSuiteProgram(bad, "/tmp/work")) << bad;
    // The count is still one, so the five refused names were turned away before the responder was
    // asked to start them.
    EXPECT_EQ(r.started.size(), 1u);
    EXPECT_TRUE(OpenDocument("VELMOR User Guide.pdf"));
    EXPECT_EQ(r.opened, QStringList({"VELMOR User Guide.pdf"}));
}

// A failed start tells a program that is missing or cannot be run from one
// the system refused to start.
TEST(Launcher, CheckedStartTellsWhyAStartFailed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file exists but is created without execute permission, so it stands for a program that
    // is there and cannot be run.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a program");
    plain.close();
    // This responder starts real processes, so /bin/true does run here; the recording one further
    // down only notes the request.
    QtLaunchResponder qt;
    struct Case {
        QString program;
        StartOutcome outcome;
    };
    // The folder case matters because a folder normally carries execute permission: a test of that
    // permission alone would take it for a program.
    for (const Case& c :
         {Case{dir.filePath("missing"), StartOutcome::NotStarted},
          Case{dir.filePath("plain"), StartOutcome::NotStarted},
          Case{dir.path(), StartOutcome::NotStarted}, Case{"/bin/true", StartOutcome::Started}})
        EXPECT_EQ(qt.StartProgramChecked(c.program, {}, dir.path()), c.outcome)
            << c.program.toStdString();
    // A program that is there, in a working folder that is not.
    EXPECT_EQ(qt.StartProgramChecked("/bin/true", {}, dir.filePath("missing")),
              StartOutcome::NotStarted);
    // The unchecked form has no outcome to give and reports the same failed start as 0.
    EXPECT_EQ(qt.StartProgram("/bin/true", {}, dir.filePath("missing")), 0);

    RecordingLaunchResponder r;
    ScopedLaunchResponder guard(r);
    // With result false the recording responder answers with the outcome in failure, which lets
    // the test produce a shortage of resources without causing one.
    r.result = false;
    r.failure = StartOutcome::OutOfResources;
    EXPECT_EQ(StartSuiteProgramChecked("vl_rescue", "/tmp/work"), StartOutcome::OutOfResources);
    ASSERT_EQ(r.started.size(), 1u);
    EXPECT_EQ(r.started[0].program, QDir(ExecutableFolder()).filePath("vl_rescue"));
    // The name is refused before the responder is reached: the outcome is NotStarted and not the
    // scripted OutOfResources, and the count of started programs stays at one.
    EXPECT_EQ(StartSuiteProgramChecked("../vl_rescue", "/tmp/work"), StartOutcome::NotStarted);
    EXPECT_EQ(r.started.size(), 1u);
    r.result = true;
    EXPECT_EQ(StartSuiteProgramChecked("vl_rescue", "/tmp/work"), StartOutcome::Started);
}

// Pins the byte layout, since files written field by field must read the same whatever the
// compiler's struct padding. For example, 85 is 0x55 and becomes 55 00, -2 becomes FE FF FF FF,
// and 1.5f is 0x3FC00000 and becomes 00 00 C0 3F.
TEST(BinaryIO, WritesLittleEndianFieldByField)
{
    std::ostringstream out;
    BinaryWriter w(out);
    w.Chars("VELMOR", 6);
    w.U16(85);
    w.I32(-2);
    w.F32(1.5f);
    w.F64(-2.0);
    // A text shorter than its field is filled up with zero bytes, so "ab" in a field of 4 takes
    // four bytes.
    w.Chars("ab", 4);
    const std::string b = out.str();
    // The length is passed because the text holds zero bytes, at which a plain construction would
    // stop. The literal is broken before "ab" because those letters are hex digits and would
    // otherwise be taken into the \xC0 escape.
    const std::string expected("VELMOR\x55\x00\xFE\xFF\xFF\xFF\x00\x00\xC0\x3F"
                               "\x00\x00\x00\x00\x00\x00\x00\xC0"
                               "ab\x00\x00",
                               6 + 2 + 4 + 4 + 8 + 4);
    EXPECT_EQ(b, expected);
}

// The reads must follow the writes in type and order, as the stream carries no field marks. The
// fields take 1 + 2 + 16 + 8 + 5 = 32 bytes, and reading all of them must land exactly on the end.
TEST(BinaryIO, RoundTripAndShortReadIsAnError)
{
    std::stringstream s;
    BinaryWriter w(s);
    w.U8(7);
    w.I16(-300);
    w.ComplexD({1.25, -3.5});
    w.ComplexF({0.5f, 2.0f});
    w.Chars("abc", 5);
    BinaryReader r(s);
    EXPECT_EQ(r.U8(), 7);
    EXPECT_EQ(r.I16(), -300);
    EXPECT_EQ(r.ComplexD(), std::complex<double>(1.25, -3.5));
    EXPECT_EQ(r.ComplexF(), std::complex<float>(0.5f, 2.0f));
    // The reader consumes the full field of 5 but returns the text only up to the first zero byte.
    EXPECT_EQ(r.CString(5), "abc");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_THROW(r.U16(), BinaryReadError);

    // Three bytes are there for an eight-byte double: a partly filled field must throw and not
    // give a value made from the bytes that were read.
    std::istringstream shortIn(std::string("\x01\x02\x03", 3));
    BinaryReader r2(shortIn);
    EXPECT_THROW(r2.F64(), BinaryReadError);
}

// The body fails after it has written three bytes, so the old content survives only if those bytes
// went to another file than the target. This overload turns the write error into false and does
// not pass it on.
TEST(BinaryIO, AtomicWriteKeepsOldFileOnFailure)
{
    QTemporaryDir dir;
    const std::filesystem::path p = dir.filePath("velmor.cfg").toStdString();
    ASSERT_TRUE(WriteFileAtomically(p, [](BinaryWriter& w) { w.Chars("old", 3); }));
    EXPECT_FALSE(WriteFileAtomically(p, [](BinaryWriter& w) {
        w.Chars("new", 3);
        throw BinaryWriteError("disk full");
    }));
    std::ifstream in(p, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "old");
    EXPECT_FALSE(std::filesystem::exists(p.string() + ".tmp~"));
}

// A file layer refused memory at one step of the write (the temporary's
// removal before it is made, its creation once it exists, the rename), as
// the system's path or the layer's own work would be.
class RefusingFileOps : public FileOps {
public:
    enum class Step { None, Remove, OpenAfterCreating, Rename };
    // The step to refuse on the next calls; with None each call goes through to the real file
    // layer. The test sets it before a write and resets it afterwards.
    Step refuse = Step::None;

    std::error_code Remove(const std::filesystem::path& path) override
    {
        if (refuse == Step::Remove)
            throw std::bad_alloc();
        return FileOps::Remove(path);
    }
    // The real open runs first, so the temporary file already exists when the refusal is thrown.
    // This makes the write helper clean up a file whose descriptor it never received.
    std::error_code OpenFile(const std::filesystem::path& path, int flags, int& fd) override
    {
        const std::error_code error = FileOps::OpenFile(path, flags, fd);
        if (refuse == Step::OpenAfterCreating && !error) {
            ::close(fd);
            // The descriptor is closed by now, and -1 keeps the caller from closing a number that
            // may have been given to another file.
            fd = -1;
            throw std::bad_alloc();
        }
        return error;
    }
    // The refusal comes before the real rename, when the temporary file is complete and the target
    // still has its old content.
    std::error_code Rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override
    {
        if (refuse == Step::Rename)
            throw std::bad_alloc();
        return FileOps::Rename(from, to);
    }
};

// A refused allocation anywhere in the write, the body's or the helper's
// own, twice in a row: false with the memory error (so that the caller says
// "Not enough memory."), the old file as it was, no temporary file left; the
// next write works.
TEST(BinaryIO, AtomicWriteRefusedMemoryKeepsTheOldFileAndNamesMemory)
{
    QTemporaryDir dir;
    const std::filesystem::path p = dir.filePath("vl_radial.cfg").toStdString();
    const std::filesystem::path temp = p.string() + ".tmp~";
    const auto content = [&p] {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    using Step = RefusingFileOps::Step;
    struct Case {
        const char* name;
        Step step;  // the file layer's refused step
        bool body;  // the body refused after writing part of the file
    };
    const Case cases[] = {
        {"body", Step::None, true},
        {"temporary removed first", Step::Remove, false},
        {"temporary made", Step::OpenAfterCreating, false},
        {"rename", Step::Rename, false},
    };
    // The file layer must outlive the scoped object that installs it, so it is declared first.
    RefusingFileOps ops;
    const ScopedFileOps scoped(ops);
    ASSERT_TRUE(WriteFileAtomically(p, [](BinaryWriter& w) { w.Chars("old", 3); }));
    for (const Case& c : cases) {
        // The second round shows that the first refusal left nothing behind that changes the
        // outcome of the next write.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(::testing::Message() << c.name << ", refusal " << round);
            ops.refuse = c.step;
            std::error_code error;
            // Starts as true so that a call which throws before assigning a result cannot pass for
            // one that returned false.
            bool written = true;
            EXPECT_NO_THROW(written = WriteFileAtomically(
                                p,
                                [&c](BinaryWriter& w) {
                                    w.Chars("new", 3);
                                    if (c.body)
                                        throw std::bad_alloc();
                                },
                                error));
            // Without this reset the last case's refused rename would also fail the plain write
            // after the loop.
            ops.refuse = Step::None;
            EXPECT_FALSE(written);
            EXPECT_TRUE(IsMemoryRefusal(error)) << error.message();
            EXPECT_EQ(content(), "old");
            // symlink_status looks at the name itself, so even a link that points nowhere would
            // count as a leftover.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp)));
        }
    }
    std::error_code error;
    EXPECT_TRUE(WriteFileAtomically(
        p, [](BinaryWriter& w) { w.Chars("new", 3); }, error));
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(content(), "new");
}

// What has the temporary name or the target's name is never written
// through: a link at either is replaced, its target keeps its bytes; a
// folder at the target's name stays and the error says so.
TEST(BinaryIO, AtomicWriteNeverWritesThroughALinkAndNamesTheReason)
{
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const std::filesystem::path elsewhere = folder / "notes.txt";
    const auto content = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const auto write = [](BinaryWriter& w) { w.Chars("new", 3); };
    struct Case {
        const char* name;
        const char* link;    // a link to "notes.txt" at this name, or none
        const char* folder;  // a folder at this name, or none
        // std::errc{} has the value 0, which is no error, so one field tells both whether the
        // write succeeds and which reason it gives.
        std::errc error;     // what the write gives (0: it succeeds)
    };
    const Case cases[] = {
        {"link at the target", "Zavuz.tmp", nullptr, std::errc{}},
        {"link at the temporary name", "Zavuz.tmp.tmp~", nullptr, std::errc{}},
        {"folder at the target", nullptr, "Zavuz.tmp", std::errc::is_a_directory},
        {"folder at the temporary name", nullptr, "Zavuz.tmp.tmp~", std::errc::is_a_directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path target = folder / "Zavuz.tmp";
        // Clears what the case before left at both names. remove_all deletes a link and not what
        // it points to, so notes.txt is not touched by this.
        std::filesystem::remove_all(target);
        std::filesystem::remove_all(folder / "Zavuz.tmp.tmp~");
        std::ofstream(elsewhere, std::ios::binary) << "14 bytes here.";
        if (c.link)
            std::filesystem::create_symlink(elsewhere, folder / c.link);
        if (c.folder)
            std::filesystem::create_directory(folder / c.folder);
        std::error_code error;
        EXPECT_EQ(WriteFileAtomically(target, write, error), c.error == std::errc{});
        if (c.error == std::errc{})
            EXPECT_FALSE(error) << error.message();
        else
            EXPECT_TRUE(error == c.error) << error.message();
        // A write that followed the link would show up here, as notes.txt would then start with
        // "new".
        EXPECT_EQ(content(elsewhere), "14 bytes here.");
        if (c.error == std::errc{}) {
            // The status is taken without following links, so this holds only if the link was
            // replaced by a file of its own.
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
            EXPECT_EQ(content(target), "new");
            EXPECT_FALSE(std::filesystem::exists(
                std::filesystem::symlink_status(folder / "Zavuz.tmp.tmp~")));
        }
    }
}

// Only drawing calls are recorded, each with the pen, brush and font state of that moment; the
// setters and MoveTo add nothing, which leaves four operations. A line ends by moving the current
// position, so the second one starts at (3, 4).
TEST(Canvas, RecordsPrimitivesWithState)
{
    RecordingCanvas c;
    c.SetPenColor(clRed);
    c.SetPenWidth(2);
    c.MoveTo(1, 2);
    c.LineTo(3, 4);
    c.SetPenStyle(PenStyle::Dash);
    c.LineTo(5, 6);
    c.SetBrushColor(clAqua);
    c.Polygon({{0, 0}, {1, 0}, {0, 1}});
    c.TextOut(10, 11, "X");
    ASSERT_EQ(c.ops.size(), 4u);
    EXPECT_EQ(c.ops[0].points, (std::vector<CanvasPoint>{{1, 2}, {3, 4}}));
    EXPECT_EQ(c.ops[0].penColor, 0x0000FFu);
    EXPECT_EQ(c.ops[0].penWidth, 2);
    EXPECT_EQ(c.ops[1].points, (std::vector<CanvasPoint>{{3, 4}, {5, 6}}));
    EXPECT_EQ(c.ops[1].penStyle, PenStyle::Dash);
    // clAqua is full blue and full green in 0x00BBGGRR order, hence 0xFFFF00.
    EXPECT_EQ(c.ops[2].brushColor, 0xFFFF00u);
    EXPECT_EQ(c.ops[3].text, "X");
}

TEST(Canvas, RectangleAndEllipseFillWithTheBrushInsideThePenOutline)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The painter lives in its own block so that painting has ended before the pixels are
        // read.
        QPainter painter(&image);
        QPainterCanvas c(painter);
        c.SetPenColor(clRed);
        c.SetBrushColor(clWhite);
        c.Rectangle(2, 2, 12, 12);
        c.SetBrushColor(clBlue);
        c.Ellipse(15, 15, 35, 35);
    }
    // Turns a pixel from Qt's 0xAARRGGBB order into the canvas's colour order, so that it compares
    // with the cl constants.
    const auto at = [&](int x, int y) { return ArgbToColor(image.pixel(x, y) | 0xFF000000u); };
    EXPECT_EQ(at(2, 6), clRed);     // left edge
    EXPECT_EQ(at(11, 6), clRed);    // right edge, one short of the far corner
    EXPECT_EQ(at(12, 6), clBlack);  // the far corner itself is outside
    EXPECT_EQ(at(6, 6), clWhite);
    EXPECT_EQ(at(25, 25), clBlue);   // the ellipse's middle
    // The ellipse has its middle at (25, 25) and a radius of 10; this point lies 9 to the left and
    // 9 up, about 12.7 away, so it is inside the bounding box but outside the curve.
    EXPECT_EQ(at(16, 16), clBlack);  // outside its curve
    EXPECT_EQ(at(15, 25), clRed);    // its outline on the left

    // The recording canvas keeps both shapes as their two corner points, unchanged, and stores the
    // font state with shapes as well as with texts.
    RecordingCanvas r;
    r.SetFontName("1");
    r.SetFontSize(13);
    r.SetFontBold(true);
    r.Ellipse(1, 2, 3, 4);
    r.Rectangle(5, 6, 7, 8);
    ASSERT_EQ(r.ops.size(), 2u);
    EXPECT_EQ(r.ops[0].kind, RecordingCanvas::OpKind::Ellipse);
    EXPECT_EQ(r.ops[0].points, (std::vector<CanvasPoint>{{1, 2}, {3, 4}}));
    EXPECT_EQ(r.ops[1].kind, RecordingCanvas::OpKind::Rectangle);
    EXPECT_EQ(r.ops[1].fontName, "1");
    EXPECT_EQ(r.ops[1].fontSize, 13);
    EXPECT_TRUE(r.ops[1].fontBold);
}

// Only the family falls back when the face is missing; the size, which is in pixels, and the bold
// flag must survive the change of face.
TEST(Canvas, FontFaceThatIsNotInstalledGivesTheDefaultFace)
{
    QImage image(200, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    QPainterCanvas c(painter);
    c.SetFontName("1");
    c.SetFontSize(13);
    c.SetFontBold(true);
    c.TextOut(0, 0, "x");
    EXPECT_EQ(painter.font().family(), QGuiApplication::font().family());
    EXPECT_EQ(painter.font().pixelSize(), 13);
    EXPECT_TRUE(painter.font().bold());
}

namespace {

// A canvas forwarding to a painter the test sets, or to none.
class TestForwardingCanvas : public ForwardingCanvas {
public:
    // Not owned, and null while there is no painter; the test switches it between two
    // measurements.
    QPainter* painter = nullptr;

protected:
    QPainter* CurrentPainter() const override { return painter; }
};

}  // namespace

// A text's measured width is where its ink ends and the next text may start,
// in the canvas's own font, whichever canvas measures it.
TEST(Canvas, TextWidthSpansTheTextInTheCanvasFont)
{
    for (const bool bold : {false, true})
        for (const std::string text : {"3.1e+03", "-41", "1.8e+308", "W"}) {
            const std::string name = text + (bold ? " bold" : " plain");
            QImage image(300, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            int width = 0;
            {
                QPainter painter(&image);
                // The painter gets a smaller font than the canvas on purpose: a canvas that
                // measured with the painter's current font instead of its own would give too small
                // a width.
                QFont small = painter.font();
                small.setPixelSize(9);
                painter.setFont(small);
                QPainterCanvas c(painter);
                c.SetFontName("1");
                c.SetFontSize(13);
                c.SetFontBold(bold);
                width = c.TextWidth(text);
                c.TextOut(20, 5, text);

                TestForwardingCanvas f;
                f.painter = &painter;
                f.SetFontName("1");
                f.SetFontSize(13);
                f.SetFontBold(bold);
                EXPECT_EQ(f.TextWidth(text), width) << name;
                // With no painter to ask, the width must come from the canvas's own font settings
                // and still match.
                f.painter = nullptr;
                EXPECT_EQ(f.TextWidth(text), width) << name << ", with no painter";
            }
            // The starting values describe an empty picture: if no dark pixel is found, right
            // stays at -1 and the first check below stops the test.
            int left = image.width(), right = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 160) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, 0) << name;
            EXPECT_GE(left, 20) << name;
            // The text starts at x = 20, so a width of w covers the columns 20 to 20 + w - 1, and
            // right is the last inked column.
            EXPECT_LT(right, 20 + width) << name;
            // No more than a glyph's side bearing after the ink.
            EXPECT_GE(right, 20 + width - 4) << name;
        }
}

TEST(Canvas, ColourConversionSwapsRedAndBlue)
{
    EXPECT_EQ(ColorToArgb(0x000000FF), 0xFFFF0000u);  // clRed
    EXPECT_EQ(ColorToArgb(0x00FF0000), 0xFF0000FFu);  // clBlue
    // The red byte 12 and the blue byte 56 change places, the green 34 stays, and the alpha byte
    // is dropped.
    EXPECT_EQ(ArgbToColor(0xFF123456), 0x00563412u);
}

TEST(HandOverFile, RemovedOnlyWhileTheNameStillRefersToTheFileRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath("Zavuz.tmp");
    const auto write = [](const QString& p, const char* text) {
        std::ofstream(p.toStdString(), std::ios::binary) << text;
    };

    // Read, then deleted.
    write(path, "first");
    // The identity belongs to the file and not to its name, so it must be taken while the name
    // still refers to the file that is being read.
    FileIdentity read = IdentifyFile(path);
    ASSERT_TRUE(read.valid);
    EXPECT_TRUE(RemoveIfSameFile(path, read));
    EXPECT_FALSE(QFile::exists(path));

    // A newer file renamed into place during the load stays.
    write(path, "old");
    read = IdentifyFile(path);
    const QString fresh = QDir(dir.path()).filePath("Zavuz.new");
    write(fresh, "newer");
    // The rename puts a different file under the same name, as a second program handing over new
    // data would; the name alone no longer tells them apart.
    ASSERT_TRUE(std::rename(fresh.toStdString().c_str(), path.toStdString().c_str()) == 0);
    EXPECT_FALSE(RemoveIfSameFile(path, read));
    std::ifstream in(path.toStdString());
    std::string text;
    in >> text;
    EXPECT_EQ(text, "newer");

    // No file: nothing identified, nothing removed.
    EXPECT_FALSE(IdentifyFile(QDir(dir.path()).filePath("none.tmp")).valid);
    // An identity that was never filled in matches no file, so the existing file stays.
    EXPECT_FALSE(RemoveIfSameFile(path, FileIdentity{}));
    EXPECT_TRUE(QFile::exists(path));
}

TEST(HandOverFile, LoadDeletesTheFileReadOnlyAfterAGoodLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath("Zavuz.tmp");
    const QString fresh = QDir(dir.path()).filePath("Zavuz.new");
    const auto write = [](const QString& p, const char* text) {
        std::ofstream(p.toStdString(), std::ios::binary) << text;
    };
    const auto contents = [](const QString& p) {
        std::ifstream in(p.toStdString());
        std::string text;
        in >> text;
        return text;
    };

    struct Case {
        const char* name;
        bool replaceDuringLoad;
        bool loadFails;
        bool deleted;
        const char* left;  // what the name holds afterwards
    };
    const Case cases[] = {
        {"good load", false, false, true, ""},
        {"failed load", false, true, false, "old"},
        {"newer file renamed in during the load", true, false, false, "newer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(path, "old");
        std::string seen;
        // Stays false when the load throws, since no result is returned then; the table's failed
        // load expects the same value.
        bool deleted = false;
        const auto load = [&](std::istream& in) {
            in >> seen;
            if (c.replaceDuringLoad) {
                write(fresh, "newer");
                // A fatal assertion is allowed here because the lambda returns nothing; on failure
                // it leaves only the lambda, not the test.
                ASSERT_EQ(std::rename(fresh.toStdString().c_str(), path.toStdString().c_str()), 0);
            }
            if (c.loadFails)
                throw std::runtime_error("bad body");
        };
        // An exception from the load callback reaches the caller, and the file must still be there
        // afterwards with its old content.
        if (c.loadFails)
            EXPECT_THROW(LoadHandOverFile(path, load), std::runtime_error);
        else
            deleted = LoadHandOverFile(path, load);
        EXPECT_EQ(seen, "old");
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(QFile::exists(path), !c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(contents(path), c.left);
        }
        // Besides clearing up between cases, this removes the "newer" file the last case leaves,
        // without which the check for a missing file below would find one.
        QFile::remove(path);
    }

    // A missing file cannot be opened.
    EXPECT_THROW(LoadHandOverFile(path, [](std::istream&) {}), std::runtime_error);
}

// A picture is printed at the size it has on a screen of 96 pixels to the inch, and each axis uses
// its own resolution: 100 pixels at 300 dpi give 312.5 dots, cut to 312, while 96 pixels at 150
// dpi give 150.
TEST(Printing, PictureRectangleIsAtScreenSizeBehindTheMargin)
{
    struct Case {
        int width, height, dpiX, dpiY;
        QRect expected;
    };
    const Case cases[] = {
        // 842 / 96 x 600 = 5262.5 and 595 / 96 x 600 = 3718.75, truncated;
        // 0.18 x 600 = 108.
        {842, 595, 600, 600, QRect(108, 108, 5262, 3718)},
        // Unequal resolutions: 0.18 x 300 = 54, 0.18 x 150 = 27.
        {100, 96, 300, 150, QRect(54, 27, 312, 150)},
        // At 96 dpi one screen pixel is one dot; 0.18 x 96 = 17.28.
        {10, 20, 96, 96, QRect(17, 17, 10, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(
            PrintPictureRect(QSize(c.width, c.height), PrinterChoice{c.dpiX, c.dpiY, QRect()}),
            c.expected);
    }
}

// The screen size is the upper limit: a picture is shrunk in proportion when it does not fit
// between the margins, and never enlarged. The margin is counted from the printable corner, so on
// this page both offsets are 150 + 108 = 258 dots.
TEST(Printing, FittedPictureStaysInsideThePrintableArea)
{
    // An A4 page at 600 dpi with a quarter inch of unprintable edge.
    const QRect a4(150, 150, 4961 - 300, 7016 - 300);
    struct Case {
        const char* name;
        QSize picture;
        QRect printable;
        QRect expected;
    };
    // In the margin case the area is 150 dots wide and two margins need 2 x 108 = 216, so the
    // margins are given up and the square picture, 625 dots wide at screen size, is shrunk to the
    // 150 dots there are.
    const Case cases[] = {
        // 842 x 595 pixels are 5262 x 3718 dots, wider than the room of
        // 4661 - 2 x 108 = 4445 dots: as wide as the room, 3718 x 4445 / 5262
        // = 3140.7 high, truncated; 0.18 inch from the printable corner.
        {"too wide", {842, 595}, a4, QRect(258, 258, 4445, 3140)},
        // 300 x 1200 pixels are 1875 x 7500 dots, taller than the room of
        // 6716 - 216 = 6500: 6500 high, 1875 x 6500 / 7500 = 1625 wide.
        {"too tall", {300, 1200}, a4, QRect(258, 258, 1625, 6500)},
        // A picture that fits keeps its screen size.
        {"fits", {400, 300}, a4, QRect(258, 258, 2500, 1875)},
        // A printable area narrower than the two margins: the whole area.
        {"no room for margins", {100, 100}, QRect(10, 10, 150, 150), QRect(10, 10, 150, 150)},
        // A printer that names no printable area: screen size, as before.
        {"unknown page", {842, 595}, QRect(), QRect(108, 108, 5262, 3718)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = FitPictureRect(c.picture, PrinterChoice{600, 600, c.printable});
        EXPECT_EQ(placed, c.expected);
        // An empty rectangle contains nothing, so the case without a printable area has to be left
        // out of this check.
        if (!c.printable.isEmpty()) {
            EXPECT_TRUE(c.printable.contains(placed));
        }
    }
}

TEST(Printing, PdfPrinterGivesItsPrintableAreaAndWritesThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QPageLayout::Orientation orientation;
        QSize paper;  // A4, 595 x 842 points, at 1200 dots per inch
    };
    // The paper sizes are points converted to dots and rounded: 595 / 72 x 1200 = 9916.7 gives
    // 9917, and 842 / 72 x 1200 = 14033.3 gives 14033.
    const Case cases[] = {{QPageLayout::Portrait, {9917, 14033}},
                          {QPageLayout::Landscape, {14033, 9917}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        // The orientation's number goes into the name, so each case writes a file of its own and
        // cannot pass on the page the other one left.
        const QString path = dir.filePath(QStringLiteral("page%1.pdf").arg(c.orientation));
        testsupport::PdfPrinter printer(path, c.orientation);
        EXPECT_EQ(printer.Paper().size(), c.paper);
        EXPECT_EQ(printer.choice.dpiX, 1200);
        EXPECT_EQ(printer.choice.dpiY, 1200);
        // 6.35 mm of edge are a quarter inch: 300 dots on every side.
        EXPECT_EQ(printer.choice.printable, printer.Paper().adjusted(300, 300, -300, -300));

        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        // At 1200 dpi the 40 x 20 pixels become 500 x 250 dots, which fit on either page without
        // shrinking.
        printer.PrintImage(image, FitPictureRect(image.size(), printer.choice));
        EXPECT_TRUE(printer.Written());
    }
}
