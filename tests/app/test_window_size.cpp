// The main window on a small laptop screen: its minimum size fits 1280 x 720
// with the tool bar, page tabs and status bar, and every control of the
// Setup page can be scrolled into view there; every other page and every
// form of the program fits that screen too, with no control cut off.
#include "setup_page_fixture.h"

#include "app/Forms.h"
#include "dialogs/shapes/TForm_TransLines.h"
#include "modal_helpers.h"
#include "model/TransLine.h"
#include "results/TForm_SelectFreq.h"

#include <QAbstractButton>
#include <QDir>
#include <QFontMetrics>
#include <QLayout>
#include <QListWidget>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
// Room left on the screen for the window's title bar.
constexpr int kTitleBar = 32;

struct Layout {
    const char* name;
    std::function<void(SetupPage&)> arrange;
};

// The Setup page at its tallest: a real ground with radials, and a finite
// slab with the incident field.
const Layout kLayouts[] = {
    {"RealGroundWithRadials",
     [](SetupPage& p) {
         p.ControlsForTests().RadioGroup_GND->SetItemIndex(2);
         p.ControlsForTests().ComboBox_RealGroundOptions->setCurrentIndex(2);
         p.ComboBox_RealGroundOptionsChange();
         p.ControlsForTests().RadioGroup_FreqMode->SetItemIndex(1);
     }},
    {"FiniteSlabIncidentField",
     [](SetupPage& p) {
         p.ControlsForTests().RadioGroup_GND->SetItemIndex(3);
         p.ControlsForTests().ComboBox_SlabType->setCurrentIndex(1);
         p.ComboBox_SlabTypeChange();
         p.ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
         p.ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
     }},
};

}  // namespace

TEST_F(SetupPageTest, MinimumSizeFitsA1280By720Screen)
{
    TForm_Main& w = Start();
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        layout.arrange(*w.Setup);
        w.PageControl_Main->setCurrentIndex(0);
        w.layout()->activate();
        const QSize need = w.minimumSizeHint().expandedTo(w.minimumSize());
        EXPECT_LE(need.width(), kScreenWidth);
        EXPECT_LE(need.height(), kScreenHeight - kTitleBar);
    }
}

TEST_F(SetupPageTest, EverySetupControlScrollsIntoViewOnA1280By720Screen)
{
    TForm_Main& w = Start();
    // Laid out as on the screen, without the test screen's own size limits.
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(kScreenWidth, kScreenHeight - kTitleBar);
    w.show();
    w.PageControl_Main->setCurrentIndex(0);
    QScrollArea* area = w.Setup->ControlsForTests().ScrollBox_Panels;
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        layout.arrange(*w.Setup);
        // The layouts settle over a few passes of posted events.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(w.size(), QSize(kScreenWidth, kScreenHeight - kTitleBar));
        // The bars stay on the window.
        for (QWidget* bar : {static_cast<QWidget*>(w.ToolBar_Standard),
                             static_cast<QWidget*>(w.PageControl_Main->tabBar()),
                             static_cast<QWidget*>(w.StatusBar)}) {
            EXPECT_TRUE(bar->isVisible());
            EXPECT_TRUE(w.rect().contains(QRect(bar->mapTo(&w, QPoint(0, 0)), bar->size())));
        }
        // The page is taller than the window here, so it scrolls.
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        // Reachable: inside the scrolled content, which the scroll bar covers
        // whole, and within the width shown (the page never scrolls sideways).
        QWidget* content = area->widget();
        EXPECT_EQ(area->verticalScrollBar()->maximum(),
                  content->height() - area->viewport()->height());
        EXPECT_LE(content->width(), area->viewport()->width());
        int checked = 0;
        for (QWidget* control : content->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(content) ||
                !(qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                  qobject_cast<QCheckBox*>(control) || qobject_cast<QPushButton*>(control)))
                continue;
            const QRect place(control->mapTo(content, QPoint(0, 0)), control->size());
            EXPECT_TRUE(content->rect().contains(place)) << control->objectName().toStdString();
            EXPECT_GE(control->width(), control->minimumSizeHint().width())
                << control->objectName().toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 30);
    }
}

// ---------------------------------------------------------------------------
// Every other page and every form on the same screen
// ---------------------------------------------------------------------------

namespace {

// The screen less the window's title bar and a task bar.
constexpr int kFormHeight = kScreenHeight - 60;

// Saves a picture of `w` for a look, when VELMOR_UI_GRABS names a folder.
void SaveGrab(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("VELMOR_UI_GRABS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The controls of `form` that a user reads or works: none may be cut off
// by the form's edge or squeezed below its smallest readable size.
void ExpectControlsWhole(QWidget& form, const std::string& where)
{
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&form) ||
            !(qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
              qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control)))
            continue;
        // A control inside a scrolling area is reachable by scrolling.
        QWidget* within = &form;
        for (QWidget* p = control->parentWidget(); p && p != &form; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                within = area->widget();
                break;
            }
        if (within == nullptr || !within->isAncestorOf(control))
            continue;
        const QString text = control->property("text").toString();
        const std::string name = where + " / " + control->metaObject()->className() + " " +
                                 control->objectName().toStdString() + " '" + text.toStdString() +
                                 "'";
        const QRect place(control->mapTo(within, QPoint(0, 0)), control->size());
        EXPECT_TRUE(within->rect().contains(place)) << name;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // A button's caption (beside its check mark or icon) is whole.
            const QSize mark = button->icon().isNull() ? QSize() : button->iconSize();
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(
                                           QString(text).remove(QLatin1Char('&'))) +
                                           mark.width())
                << name;
        } else {
            // A label's text, an edit's or a list's smallest readable width.
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name;
        }
    }
}

// Lays `form` out at the size it opens with (kept to the screen), checks it on each page of its
// page controls and saves a picture of each page.
void CheckOpenedForm(QWidget& form, const std::string& name)
{
    SCOPED_TRACE(name);
    form.ensurePolished();
    if (form.layout())
        form.layout()->activate();
    const QSize least = form.minimumSizeHint().expandedTo(form.minimumSize());
    EXPECT_LE(least.width(), kScreenWidth);
    EXPECT_LE(least.height(), kFormHeight);
    // Opened at the size it was given, or else at its size hint, which gives
    // every control its room; kept to the screen.
    const QSize given = form.testAttribute(Qt::WA_Resized) ? form.size() : form.sizeHint();
    const QSize opened = given.expandedTo(least).boundedTo(QSize(kScreenWidth, kFormHeight));
    // Its caption whole in the title bar: the caption's bold type beside an
    // icon and three title buttons (at least 24 pixels each).
    QFont bold = form.font();
    bold.setBold(true);
    EXPECT_GE(opened.width(), QFontMetrics(bold).horizontalAdvance(form.windowTitle()) + 4 * 24)
        << form.windowTitle().toStdString();
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.resize(opened);
    form.show();
    QCoreApplication::processEvents();
    const QList<QTabWidget*> tabs = form.findChildren<QTabWidget*>();
    int page = 0;
    const auto check = [&](const std::string& where) {
        QCoreApplication::processEvents();
        ExpectControlsWhole(form, where);
        SaveGrab(form, QStringLiteral("%1_%2").arg(QString::fromStdString(name)).arg(page++));
    };
    // Each page of its page controls.
    const auto checkPages = [&](const std::string& where) {
        if (form.layout())
            form.layout()->activate();
        const QSize need = form.minimumSizeHint().expandedTo(form.minimumSize());
        EXPECT_LE(need.width(), kScreenWidth) << where;
        EXPECT_LE(need.height(), kFormHeight) << where;
        check(where);
        for (QTabWidget* t : tabs) {
            if (!t->isVisibleTo(&form))
                continue;
            const int kept = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                if (i == kept)
                    continue;
                t->setCurrentIndex(i);
                check(where + " / " + t->tabText(i).toStdString());
            }
            t->setCurrentIndex(kept);
        }
    };
    checkPages(name);
    // Each definition and cross section, which show fields of their own.
    for (QComboBox* combo : form.findChildren<QComboBox*>()) {
        if (combo->objectName() != QLatin1String("ComboBox_Options") &&
            combo->objectName() != QLatin1String("ComboBox_Section"))
            continue;
        const int kept = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i) {
            if (i == kept)
                continue;
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            checkPages(name + " / " + combo->itemText(i).toStdString());
        }
        combo->setCurrentIndex(kept);
        emit combo->activated(kept);
    }
    form.hide();
}

}  // namespace

TEST_F(MainWindowTest, EveryFormFitsA1280By720Screen)
{
    CreateForms();
    const auto destroy = qScopeGuard([] { DestroyForms(); });
    for (QWidget* form : AllForms()) {
        ASSERT_NE(form, nullptr);
        if (form == Form_Main)
            continue;
        CheckOpenedForm(*form, form->objectName().toStdString());
    }
}

TEST_F(MainWindowTest, FrequencyDialogIsAsWideAsEachCommandsCaption)
{
    CreateForms();
    const auto destroy = qScopeGuard([] { DestroyForms(); });
    for (const char* caption : {"Polar Plot 1 Slice", "Far-Field: Rectangular Plot",
                                "Near E-Field: 2D Plot", "Polar Plot 2 Slices"}) {
        SCOPED_TRACE(caption);
        int width = 0;
        testsupport::WhenModal([&](QDialog& d) { width = d.width(); }, mrCancel);
        Form_SelectFreq->Open(QString::fromUtf8(caption));
        QFont bold = Form_SelectFreq->font();
        bold.setBold(true);
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(caption)) + 4 * 24);
    }
}

TEST_F(SetupPageTest, EveryPageFitsTheLaptopScreens)
{
    TForm_Main& w = Start();
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    // The smallest screen the window must fit, and a common laptop screen.
    for (const QSize screen : {QSize(kScreenWidth, kScreenHeight), QSize(1366, 768)}) {
        const QSize window(screen.width(), screen.height() - kTitleBar);
        w.resize(window);
        for (int i = 0; i < w.PageControl_Main->count(); ++i) {
            const std::string page = w.PageControl_Main->tabText(i).toStdString();
            SCOPED_TRACE(page + " at " + std::to_string(screen.width()));
            SelectPage(i);
            QCoreApplication::processEvents();
            w.layout()->activate();
            const QSize need = w.minimumSizeHint().expandedTo(w.minimumSize());
            EXPECT_LE(need.width(), window.width());
            EXPECT_LE(need.height(), window.height());
            EXPECT_EQ(w.size(), window);
            EXPECT_TRUE(w.StatusBar->isVisible());
            ExpectControlsWhole(*w.PageControl_Main->currentWidget(), "page " + page);
            SaveGrab(w, QStringLiteral("Form_Main_%1_page%2").arg(screen.width()).arg(i));
        }
    }
}

namespace {

// The width an edit's text takes beside its frame and the edit's own
// margins, and the room the edit gives it.
int TextRoom(const QLineEdit& edit)
{
    const int frame = edit.hasFrame()
                          ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit)
                          : 0;
    const QMargins margins = edit.textMargins();
    // QLineEdit keeps two pixels on each side of its text.
    return edit.width() - 2 * frame - 4 - margins.left() - margins.right();
}

}  // namespace

// At 1280 x 720 every edit of the Setup page shows its whole value, the real
// ground's among them after a deck's import ("0.005", never "005"), for the
// tallest layouts and for each real-ground option.
TEST_F(SetupPageTest, EveryEditShowsItsWholeValueOnA1280By720Screen)
{
    TForm_Main& w = Start();
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(kScreenWidth, kScreenHeight - kTitleBar);
    w.show();
    w.PageControl_Main->setCurrentIndex(0);
    struct Arrangement {
        std::string name;
        std::function<void(SetupPage&)> arrange;
    };
    std::vector<Arrangement> arrangements;
    for (const Layout& layout : kLayouts)
        arrangements.push_back({layout.name, layout.arrange});
    for (int option = 0; option < 3; ++option)
        arrangements.push_back(
            {"real ground option " + std::to_string(option), [option](SetupPage& p) {
                 p.ControlsForTests().RadioGroup_GND->SetItemIndex(2);
                 p.ControlsForTests().ComboBox_RealGroundOptions->setCurrentIndex(option);
                 p.ComboBox_RealGroundOptionsChange();
             }});
    QWidget* content = w.Setup->ControlsForTests().ScrollBox_Panels->widget();
    for (const Arrangement& a : arrangements) {
        SCOPED_TRACE(a.name);
        a.arrange(*w.Setup);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        int checked = 0;
        for (QLineEdit* edit : content->findChildren<QLineEdit*>()) {
            if (!edit->isVisibleTo(content) || qobject_cast<QComboBox*>(edit->parentWidget()))
                continue;
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), TextRoom(*edit))
                << edit->objectName().toStdString() << " '" << edit->text().toStdString() << "' in "
                << edit->width() << " pixels";
            ++checked;
        }
        EXPECT_GT(checked, 10);
        if (QWidget* ground = content->findChild<QWidget*>(QStringLiteral("GroupBox_GroundPlane")))
            SaveGrab(
                *ground,
                QStringLiteral("ground_%1").arg(QString::fromStdString(a.name)).replace(' ', '_'));
        SaveGrab(w, QStringLiteral("Form_Main_setup_%1")
                        .arg(QString::fromStdString(a.name))
                        .replace(' ', '_'));
    }
}

// The lines table opened from the window at 1280 x 720 with a line of long
// figures: the custom lines of its cable list are seen whole ("001 - Custom
// line low loss model" was cut at the list's edge), and every cable's name is
// whole in its tip.
TEST_F(MainWindowTest, LinesTableShowsEveryCableWholeAt1280)
{
    TForm_Main& w = Start();
    CreateForms();
    const auto destroy = qScopeGuard([] { DestroyForms(); });
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(kScreenWidth, kScreenHeight - kTitleBar);
    w.show();
    // A line whose every value is written with many digits, as a computed
    // length or admittance is: the widest columns the table shows.
    auto line = std::make_unique<TransLine>();
    line->Set(TransLine::Point3{0, 0, 0}, TransLine::Point3{1.23456789012345, 0, 0}, 0, 0, 1,
              50.1234567890123, 0.666666666666667, 4.996540966666777, 0.123456789012345,
              1.23456789012345e-05, 0.000123456789012345, 1.23456789012345e-07,
              complexd{0.0123456789012345, -1.23456789012345e-05},
              complexd{-0.0123456789012345, 1.23456789012345e-05});
    ModelTransLineList->Append(std::move(line));
    QWidget& table = *Form_TransLines;
    table.setAttribute(Qt::WA_DontShowOnScreen);
    table.show();
    QCoreApplication::processEvents();
    auto* list = table.findChild<QListWidget*>(QStringLiteral("ListBox_Type"));
    ASSERT_NE(list, nullptr);
    EXPECT_LE(table.width(), kScreenWidth);
    ASSERT_GT(list->count(), 0);
    // The custom lines, as the list's own delegate lays them out (text and
    // its margins), within the width the list shows; every name, cut or
    // not, whole in its tip.
    for (int i = 0; i < list->count(); ++i) {
        const QString name = list->item(i)->text();
        if (name.contains(QLatin1String(" - Custom "))) {
            EXPECT_LE(list->sizeHintForIndex(list->model()->index(i, 0)).width(),
                      list->viewport()->width())
                << name.toStdString() << " in " << list->viewport()->width() << " pixels";
        }
        EXPECT_EQ(list->item(i)->toolTip(), name);
    }
    EXPECT_TRUE(table.rect().contains(QRect(list->mapTo(&table, QPoint(0, 0)), list->size())));
    // Neither the cable list nor the table scrolls sideways: the list cuts
    // a long name at its edge, the table shows every column.
    for (const char* name : {"ListBox_Type", "StringGridT"}) {
        auto* view = table.findChild<QAbstractScrollArea*>(QString::fromLatin1(name));
        ASSERT_NE(view, nullptr) << name;
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << name;
    }
    ExpectControlsWhole(table, "lines table");
    SaveGrab(table, QStringLiteral("Form_TransLines_1280"));
    table.hide();
}
