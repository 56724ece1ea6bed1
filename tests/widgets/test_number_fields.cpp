// The shared check of dialog numbers: which texts are storable under a unit
// conversion, the field names taken from the labels beside the edits, and
// the refusal's box, tab and focus.
#include "platform/Dialogs.h"
#include "widgets/NumberFields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Qt's C-locale reading, which also takes "inf" and "nan": the check must
// refuse those by their value.
double Read(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text such as "abc" or an empty string ends in this exception, so the check has to turn a
    // throwing reader into a plain refusal.
    if (!ok)
        throw std::invalid_argument("no number");
    return value;
}

TEST(NumberFields, StorableNeedsANumberFiniteBeforeAndAfterTheConversion)
{
    struct Case {
        const char* text;
        double toStored;
        bool storable;
    };
    // The conversion multiplies: 1e308 x 1000 passes the largest double, about 1.8e308, and
    // becomes infinite, while 1e308 x 1e-3 gives a storable 1e305. 1e-300 x 1e-30 underflows to
    // zero, which is still finite and so accepted.
    const Case cases[] = {
        {"1.5", 1.0, true},     {"-0", 1.0, true},     {"abc", 1.0, false},
        {"", 1.0, false},       {"inf", 1.0, false},   {"-inf", 1.0, false},
        {"nan", 1.0, false},    {"1e308", 1.0, true},  {"1e308", 1000.0, false},
        {"-1e308", 2.0, false}, {"1e308", 1e-3, true}, {"1e-300", 1e-30, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberfields::Storable(c.text, c.toStored, Read), c.storable)
            << c.text << " x " << c.toStored;
}

// A dialog of two tabs: a grid with labels left of the edits, a caption row
// above a line of labelled edits, and a label above its edit.
class TwoTabs : public ::testing::Test {
protected:
    TwoTabs()
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(tabs);
        auto* first = new QWidget;
        auto* grid = new QGridLayout(first);
        grid->addWidget(new QLabel("Radius [mm]:"), 0, 0);
        grid->addWidget(radius, 0, 1);
        // The caption spans the same four columns as the line of edits in row 2, so it stands
        // above both; "Center" from here and "Cy" beside the edit make the "Center Cy" of the
        // message.
        grid->addWidget(new QLabel("Center [m]"), 1, 0, 1, 4);
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel("Cx"));
        line->addWidget(cx);
        line->addWidget(new QLabel("Cy"));
        line->addWidget(cy);
        grid->addLayout(line, 2, 0, 1, 4);
        tabs->addTab(first, "Geometry");
        auto* second = new QWidget;
        auto* below = new QGridLayout(second);
        below->addWidget(new QLabel("Theta [deg]"), 0, 0);
        below->addWidget(theta, 1, 0);
        // Nothing stands above this edit in its column and its left neighbour is another edit, so
        // its message falls back on the object name.
        below->addWidget(unlabelled, 1, 1);
        tabs->addTab(second, "Orientation");
        radius->setObjectName("Edit_Radius");
        cx->setObjectName("Edit_Cx");
        cy->setObjectName("Edit_Cy");
        theta->setObjectName("Edit_Theta");
        unlabelled->setObjectName("Edit_Free");
    }

    // The constructor hands the widgets created below to this form through its layouts and tabs,
    // so they are deleted with it.
    QWidget form;
    QTabWidget* tabs = new QTabWidget;
    QLineEdit* radius = new QLineEdit("1");
    QLineEdit* cx = new QLineEdit("0");
    QLineEdit* cy = new QLineEdit("0");
    QLineEdit* theta = new QLineEdit("0");
    QLineEdit* unlabelled = new QLineEdit("0");
    platform::ScriptedDialogResponder dialogs;
    // Declared after dialogs, from which it is built, so that it is destroyed first.
    platform::ScopedDialogResponder guard{dialogs};
};

TEST_F(TwoTabs, MessagesNameTheLabelBesideAboveOrOverTheRow)
{
    EXPECT_EQ(numberfields::InvalidMessageOf(radius), "Invalid Radius.");
    EXPECT_EQ(numberfields::InvalidMessageOf(cy), "Invalid Center Cy.");
    EXPECT_EQ(numberfields::InvalidMessageOf(theta), "Invalid Theta.");
    EXPECT_EQ(numberfields::InvalidMessageOf(unlabelled), "Invalid Edit_Free.");
}

TEST_F(TwoTabs, FieldsInUseFollowTheTabOrderAndSkipDisabledAndHiddenOnes)
{
    cx->setEnabled(false);
    // The form is not shown here and theta's page is not the current one, so a test of actual
    // visibility would drop every edit; the edit's own hide has to decide.
    cy->hide();
    const std::vector<numberfields::Field> fields =
        numberfields::FieldsOf(&form, 1.0, {{theta, "Invalid orientation."}});
    std::vector<QLineEdit*> edits;
    for (const auto& f : fields)
        edits.push_back(f.edit);
    EXPECT_EQ(edits, (std::vector<QLineEdit*>{radius, theta, unlabelled}));
    EXPECT_EQ(fields[1].message, "Invalid orientation.");
}

TEST_F(TwoTabs, RefusalShowsOneBoxAndBringsTheFieldForward)
{
    form.show();
    // Both edits of the second tab are bad, but theta comes first in the tab order, so the one box
    // names theta and "nan" goes unreported.
    unlabelled->setText("nan");
    theta->setText("x");
    EXPECT_FALSE(numberfields::Accept(numberfields::FieldsOf(&form, 1.0), Read));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].text, "Invalid Theta.");
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(form.focusWidget(), theta);
    EXPECT_EQ(theta->selectedText(), "x");

    theta->setText("45");
    unlabelled->setText("2");
    // Without this the box of the refusal above would still be counted.
    dialogs.shown.clear();
    EXPECT_TRUE(numberfields::Accept(numberfields::FieldsOf(&form, 1.0), Read));
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
