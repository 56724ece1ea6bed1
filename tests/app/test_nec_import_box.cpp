// The box after File > Import Wires > NEC: an error box only where a card of
// the deck was not taken (a malformed card, one the reader does not build,
// one the model holds nothing of); a deck taken whole whose cards the model
// holds otherwise (a "GN 2" ground computed as Sommerfeld-Wait/Asymptotic, a
// tapered helix) gets an information box, and the notes keep the report.
#include "main_window_fixture.h"

#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <string>

namespace nec_import_box {

struct BoxCase {
    const char* name;
    std::string deck;
    platform::MessageKind kind;  // of the one box
    const char* boxStart;        // the start of its text
    const char* note;            // a line the notes hold
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class NecImportBox : public MainWindowTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(NecImportBox, SaysErrorOnlyWhereACardWasNotTaken)
{
    const BoxCase& c = GetParam();
    TForm_Main& w = Start();
    const QString path = QDir(Folder()).filePath(QStringLiteral("deck.nec"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.deck.c_str());
    }
    const std::size_t from = dialogs.shown.size();
    dialogs.QueueFile(path, 2);
    w.File_ImportWiresNEC->trigger();
    ASSERT_EQ(dialogs.shown.size(), from + 1);
    const auto& box = dialogs.shown[from];
    EXPECT_EQ(box.kind, c.kind) << box.text.toStdString();
    EXPECT_TRUE(box.text.startsWith(QLatin1String(c.boxStart))) << box.text.toStdString();
    EXPECT_TRUE(w.MemoSide->toPlainText().contains(QLatin1String(c.note)))
        << w.MemoSide->toPlainText().toStdString();
}

const char* const kDipole = "CM d\nCE\nGW 1 21 -5 0 10 5 0 10 0.001\nEX 0 1 11 0 1 0\n";

INSTANTIATE_TEST_SUITE_P(
    Decks, NecImportBox,
    ::testing::Values(
        BoxCase{"WholeDeckOverGn2",
                std::string(kDipole) + "GE 0\nGN 2 0 0 0 13 0.005\nFR 0 1 0 0 14.2 0\nEN\n",
                platform::MessageKind::Information,
                "The model differs from the NEC file: the GN 2 ground gives horizontal wires no "
                "ground loss.",
                "Line 6: GN 2 (Sommerfeld ground) is computed as \"Sommerfeld-Wait/Asymptotic\""},
        BoxCase{"WholeDeckWithATaperedHelix",
                "GH 1 80 0.05 0.25 0.05 0.05 0.03 0.03 0.001\nEX 0 1 1 0 1 0\nFR 0 1 0 0 300 0\n",
                platform::MessageKind::Information,
                "The model differs from the NEC file: the GH helix taper is not modelled.",
                "Line 1: GH radii other than the start radius are not modelled"},
        BoxCase{"MalformedCardBesideGn2",
                std::string(kDipole) + "GW 2 5 0 0 1 0 0 2 0\nGE 0\nGN 2 0 0 0 13 0.005\nEN\n",
                platform::MessageKind::Error, "Error in NEC file.",
                "Line 5: invalid wire radius in GW"},
        BoxCase{"UnsupportedCard", std::string(kDipole) + "GR 1 4\nGE 0\nEN\n",
                platform::MessageKind::Error,
                "The model differs from the NEC file: the GR card(s) are not supported.",
                "Line 5: GR command not supported"}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

}  // namespace nec_import_box
