// The main window on a small laptop screen: its minimum size fits 1280 x 720
// with the tool bar, page tabs and status bar, and every control of the
// Setup page can be scrolled into view there.
#include "setup_page_fixture.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include <functional>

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
         p.RadioGroup_GND->SetItemIndex(2);
         p.ComboBox_RealGroundOptions->setCurrentIndex(2);
         p.ComboBox_RealGroundOptionsChange();
         p.RadioGroup_FreqMode->SetItemIndex(1);
     }},
    {"FiniteSlabIncidentField",
     [](SetupPage& p) {
         p.RadioGroup_GND->SetItemIndex(3);
         p.ComboBox_SlabType->setCurrentIndex(1);
         p.ComboBox_SlabTypeChange();
         p.RadioGroup_Excitation->SetItemIndex(1);
         p.RadioGroup_FreqMode->SetItemIndex(2);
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
    QScrollArea* area = w.Setup->ScrollBox_Panels;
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
