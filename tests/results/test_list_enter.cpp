// Enter typed in the grid of a result list window: the grid's cells take
// typed values, so Enter there must press none of the window's side buttons
// (a Plot or an Export the user did not ask for).
#include "results_test_support.h"

#include "results/TForm_DataList.h"
#include "results/TForm_List.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <initializer_list>

using namespace resultstest;

namespace {

// Shows `window`, types Enter into `grid` and returns how many of `buttons`
// were clicked.
int ClicksOfEnter(QWidget& window, QAbstractItemView* grid,
                  std::initializer_list<QPushButton*> buttons)
{
    int clicks = 0;
    for (QPushButton* b : buttons)
        QObject::connect(b, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
    window.show();
    grid->setFocus();
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
    }
    window.hide();
    return clicks;
}

using ListWindowEnter = ResultsTest;

TEST_F(ListWindowEnter, PressesNoButtonOfTheListWindows)
{
    TForm_List list;
    EXPECT_EQ(ClicksOfEnter(list, list.StringGrid1,
                            {list.Button_Plot, list.Button_Export, list.Button_Smith}),
              0);
    TForm_DataList dataList;
    EXPECT_EQ(ClicksOfEnter(dataList, dataList.StringGrid,
                            {dataList.Button_Plot, dataList.Button_Export}),
              0);
    // The side buttons keep their size.
    for (QPushButton* b : {list.Button_Plot, list.Button_Smith, dataList.Button_Export})
        EXPECT_EQ(b->size(), QSize(75, 25)) << b->objectName().toStdString();
}

}  // namespace
