/*
 * Creates named controls for a form and lines them up in grid rows. MakeGroup gives its box the
 * grid layout that AddRow later fills, so a box needs that layout before its first row. A parent
 * that is not null owns the control and deletes it with itself.
 */
#include "widgets/FormBuilders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* w = new QLabel(caption, parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* w = new QLineEdit(text, parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int index)
{
    auto* w = new QComboBox(parent);
    w->setObjectName(QString::fromUtf8(name));
    w->addItems(items);
    // Chosen after the items are in, since an index without an item selects nothing; an empty list
    // has no current item, which is -1.
    w->setCurrentIndex(items.isEmpty() ? -1 : index);
    return w;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* w = new QCheckBox(caption, parent);
    w->setObjectName(QString::fromUtf8(name));
    w->setChecked(checked);
    return w;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption)
{
    auto* w = new QGroupBox(caption, parent);
    w->setObjectName(QString::fromUtf8(name));
    // Constructing the layout with w installs it there and hands it over to w.
    new QGridLayout(w);
    return w;
}

TRadioGroup* MakeRadio(QWidget* parent, const char* name, const QString& caption,
                       const QStringList& items, int columns, int index)
{
    auto* w = new TRadioGroup(caption, items, columns, parent);
    w->setObjectName(QString::fromUtf8(name));
    w->SetItemIndex(index);
    return w;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* w = new QPushButton(caption, parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

void AddRow(QWidget* box, std::initializer_list<QWidget*> widgets)
{
    // The cast is unchecked: box must carry a QGridLayout, as MakeGroup's do.
    auto* grid = static_cast<QGridLayout*>(box->layout());
    // Read once, because addWidget raises the count. An empty grid already reports one row, so the
    // first row goes to row 1.
    const int row = grid->rowCount();
    int col = 0;
    for (QWidget* w : widgets) {
        if (w)
            grid->addWidget(w, row, col);
        ++col;
    }
}

void SetShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    // Unlike in AddRow, null entries are not allowed here.
    for (QWidget* w : widgets)
        w->setVisible(shown);
}
