/*
 * Builds the widgets that the forms use on top of Qt's own and turns Qt's low-level signals into a
 * smaller set of events. Several classes keep a copy of the state a control shows (position, item
 * index, collapsed flag, panel widths) and update it before they emit a signal, so a handler that
 * reads the object sees the new state. Program changes and clicks mostly run through the same
 * slot, which filters out repeats. Exceptions from paint and mouse handlers are caught by
 * RunGuarded, which passes them to the two functions that show an error box.
 */
#include "widgets/Widgets.h"

#include "platform/Dialogs.h"
#include "platform/MemoryReserve.h"

#include <QBrush>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

// ---------------------------------------------------------------------------
// Exceptions escaping handlers
// ---------------------------------------------------------------------------

void ShowHandlerException(const std::exception& e)
{
    // The cast also matches classes derived from std::bad_alloc. This case is handled apart
    // because showing a message needs memory, which has just run out.
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        // The reserve makes room for the box and is taken again after it.
        platform::SpendMemoryReserve();
        // The lambda puts off building the QString until ShowFailureBox calls it, while the plain
        // literal beside it needs no allocation.
        platform::ShowFailureBox(
            platform::MessageKind::Error,
            [] { return QString::fromLatin1(platform::kNotEnoughMemory); },
            platform::kNotEnoughMemory);
        platform::TakeMemoryReserve();
        return;
    }
    platform::ShowError(QString::fromUtf8(e.what()));
}

void ShowUnknownHandlerException()
{
    platform::ShowError(QStringLiteral("An unexpected error occurred."));
}

// Exceptions must not travel through Qt's event dispatch, so code called from an event handler is
// wrapped here. An empty `handler` throws std::bad_function_call inside the try block and so ends
// in a box too.
void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowHandlerException(e);
    } catch (...) {
        ShowUnknownHandlerException();
    }
}

// ---------------------------------------------------------------------------
// TDialogForm
// ---------------------------------------------------------------------------

bool TColorDialog::Execute()
{
    // A cancelled prompt gives no value, and Color then keeps what it held, so the next call
    // starts from the same colour.
    const std::optional<std::uint32_t> chosen = platform::PromptColor(Color);
    if (!chosen)
        return false;
    Color = *chosen;
    return true;
}

TDialogForm::TDialogForm(QWidget* parent) : QDialog(parent) {}

// QDialog's own reject() would end with 0, which equals mrNone here. Ending with 2 lets a caller
// tell a cancelled form by mrCancel, but done() then emits finished() and not rejected().
void TDialogForm::reject() { done(mrCancel); }

void TDialogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Before QDialog picks a default of its own, which it does only when
    // none is set: the form's OK button, if it has one of its own.
    QPushButton* ok = nullptr;
    // The search goes down through all descendants, which can include buttons of child windows,
    // hence the window() test in the loop.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->window() != this)
            continue;
        // A default that is already set wins, whether the form chose it or an earlier showing did.
        if (button->isDefault())
            return;
        if (ok == nullptr && button->objectName() == QLatin1String("Button_OK"))
            ok = button;
    }
    if (ok != nullptr)
        ok->setDefault(true);
}

// ---------------------------------------------------------------------------
// TUpDown
// ---------------------------------------------------------------------------

TUpDown::TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent), associate_(associate), min_(min), max_(max), position_(position)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    // With auto-repeat a held arrow emits clicked again and again, so each repeat makes one step
    // and one Click.
    up_->setAutoRepeat(true);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    for (QToolButton* b : {up_, down_}) {
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    // The increment is read at the moment of the click, so SetIncrement takes effect on the next
    // step.
    connect(up_, &QToolButton::clicked, this, [this] {
        Step(increment_);
        emit Click();
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        Step(-increment_);
        emit Click();
    });
    associate_->setText(QString::number(position_));
}

// Moves the position without emitting Click, which is kept for the arrows. std::clamp requires
// min_ to be no greater than max_.
void TUpDown::SetPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
    associate_->setText(QString::number(position_));
}

// Works from the number in the edit, not only from position_, and clamps both before and after the
// step. With a range of 1 to 10, a typed 20 becomes 10 and a step of -1 gives 9. Text that is no
// int, such as "abc", leaves the last position as the start.
void TUpDown::Step(int delta)
{
    // The edit may have been typed into: take its number when it has one.
    bool ok = false;
    const int typed = associate_->text().trimmed().toInt(&ok);
    if (ok)
        position_ = std::clamp(typed, min_, max_);
    position_ = std::clamp(position_ + delta, min_, max_);
    associate_->setText(QString::number(position_));
}

// ---------------------------------------------------------------------------
// TRadioGroup
// ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), columns_(columns < 1 ? 1 : columns)
{
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idToggled, this, &TRadioGroup::OnToggled);
    new QGridLayout(this);
    Rebuild(items);
}

// Shared by the constructor and SetItems. It drops the old buttons and the chosen index without
// emitting Click, then creates the new buttons in the grid layout made by the constructor.
void TRadioGroup::Rebuild(const QStringList& items)
{
    for (QRadioButton* b : buttons_) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
    itemIndex_ = -1;
    auto* grid = static_cast<QGridLayout*>(layout());
    // Rounds up, so that the last column may be short: 5 items in 2 columns give (5 + 1) / 2 = 3
    // rows, with items 0 to 2 in the first column and 3 and 4 in the second. columns_ is at least
    // 1, so the division is defined.
    const int rows = (static_cast<int>(items.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        // The button's id is its item index, which lets OnToggled store the id directly as
        // itemIndex_.
        group_->addButton(b, i);
        buttons_.push_back(b);
        // Items run down the first column, then the next, as in the forms.
        const int col = rows > 0 ? i / rows : 0;
        const int row = rows > 0 ? i % rows : 0;
        grid->addWidget(b, row, col);
    }
}

// Choosing another button toggles two of them, the old one off and the new one on. Only the one
// going on counts, so one change gives one Click.
void TRadioGroup::OnToggled(int id, bool checked)
{
    if (!checked || id == itemIndex_)
        return;
    // Stored before the signal so that a Click handler reads the new index from ItemIndex().
    itemIndex_ = id;
    emit Click();
}

// An index out of range, such as -1, clears the choice and emits no Click. A valid one goes
// through the button and OnToggled, as a user's click does.
void TRadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= Count()) {
        if (itemIndex_ < 0)
            return;
        // No button chosen: an exclusive group cannot uncheck its last button.
        group_->setExclusive(false);
        // These toggles reach OnToggled with `checked` false and are ignored there, which is why
        // itemIndex_ has to be reset by hand below.
        for (QRadioButton* b : buttons_)
            b->setChecked(false);
        group_->setExclusive(true);
        itemIndex_ = -1;
        return;
    }
    // Checking a button that is already checked emits no toggle, so setting the present index
    // again stays silent.
    buttons_.at(static_cast<std::size_t>(index))->setChecked(true);
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (QRadioButton* b : buttons_)
        items << b->text();
    return items;
}

void TRadioGroup::SetItems(const QStringList& items) { Rebuild(items); }

QRadioButton* TRadioGroup::Button(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return buttons_.at(static_cast<std::size_t>(index));
}

// ---------------------------------------------------------------------------
// TStringGrid
// ---------------------------------------------------------------------------

TStringGrid::TStringGrid(int colCount, int rowCount, int fixedCols, int fixedRows, QWidget* parent)
    : QTableWidget(rowCount, colCount, parent), fixedCols_(fixedCols), fixedRows_(fixedRows)
{
    // The fixed rows and columns lie in the body and act as the headers, so Qt's own headers are
    // hidden.
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    StyleCells();
}

// The arguments are column first, while QTableWidget takes row first: Cells(0, 3) reads item(3,
// 0). A cell without an item, or one outside the grid, reads as an empty string.
QString TStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& text)
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount())
        return;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        // Body cells get an item only when first written. The table owns it after setItem, and it
        // needs styling because StyleCells passes over cells that have none.
        it = new QTableWidgetItem();
        setItem(row, col, it);
        StyleCell(row, col, it);
    }
    it->setText(text);
}

void TStringGrid::SetColCount(int n)
{
    setColumnCount(n < 0 ? 0 : n);
    // New columns arrive without items, and those in fixed rows need one to look like headers.
    StyleCells();
}

void TStringGrid::SetRowCount(int n)
{
    setRowCount(n < 0 ? 0 : n);
    StyleCells();
}

void TStringGrid::SetFixedCols(int n)
{
    fixedCols_ = n < 0 ? 0 : n;
    StyleCells();
}

void TStringGrid::SetFixedRows(int n)
{
    fixedRows_ = n < 0 ? 0 : n;
    StyleCells();
}

// Must run after each change of the grid's size or of its fixed counts, since a cell's flags and
// background are stored in its item. Items that leave the fixed area become editable again here.
void TStringGrid::StyleCells()
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* it = item(r, c);
            if (!it) {
                // An empty body cell needs no item: the table's defaults already make it editable.
                if (r >= fixedRows_ && c >= fixedCols_)
                    continue;
                it = new QTableWidgetItem();
                setItem(r, c, it);
            }
            StyleCell(r, c, it);
        }
    }
}

void TStringGrid::StyleCell(int row, int col, QTableWidgetItem* it)
{
    // One match is enough: with one fixed row and one fixed column, row 0 and column 0 are fixed
    // and the cell at row 1, column 1 is the first of the body.
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!fixed)
        flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
    it->setFlags(flags);
    // The empty brush takes away a header background left from a time when the cell was fixed.
    it->setBackground(fixed ? palette().brush(QPalette::Button) : QBrush());
}

// ---------------------------------------------------------------------------
// Category panels
// ---------------------------------------------------------------------------

TCategoryPanel::TCategoryPanel(const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new QToolButton(this);
    header_->setText(caption);
    header_->setCheckable(true);
    header_->setChecked(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    content_ = new QWidget(this);
    layout->addWidget(header_);
    layout->addWidget(content_);
    connect(header_, &QToolButton::toggled, this, [this](bool open) { SetCollapsed(!open); });
}

QString TCategoryPanel::Caption() const { return header_->text(); }

void TCategoryPanel::SetCaption(const QString& caption) { header_->setText(caption); }

// Serves both the program and the header's toggled signal. setChecked on the header calls this
// method again through that signal, but the nested call finds the header already in that state, so
// it goes no deeper.
void TCategoryPanel::SetCollapsed(bool collapsed)
{
    collapsed_ = collapsed;
    header_->setChecked(!collapsed);
    header_->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    content_->setVisible(!collapsed);
}

TCategoryPanelGroup::TCategoryPanelGroup(QWidget* parent, bool scrolling) : QWidget(parent)
{
    // The panels' layout goes on this widget itself, or with `scrolling` on an inner widget that
    // the scroll area moves.
    QWidget* holder = this;
    if (scrolling) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* area = new QScrollArea(this);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Keeps the inner widget as wide as the viewport, which matters because the horizontal bar
        // is switched off.
        area->setWidgetResizable(true);
        holder = new QWidget(area);
        area->setWidget(holder);
        outer->addWidget(area);
    }
    layout_ = new QVBoxLayout(holder);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last layout entry and takes up the spare height, so the panels keep to
    // the top.
    layout_->addStretch(1);
}

TCategoryPanel* TCategoryPanelGroup::AddPanel(const QString& objectName, const QString& caption)
{
    auto* panel = new TCategoryPanel(caption, layout_->parentWidget());
    panel->setObjectName(objectName);
    // Inserts just before the stretch: with only the stretch present the count is 1 and the first
    // panel goes to index 0.
    layout_->insertWidget(layout_->count() - 1, panel);
    panels_.push_back(panel);
    return panel;
}

// ---------------------------------------------------------------------------
// TPageControl
// ---------------------------------------------------------------------------

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    // A click on a tab arrives before the page changes.
    connect(tabBar(), &QTabBar::tabBarClicked, this,
            [this](int index) { userChange_ = index >= 0 && index != currentIndex(); });
    // The flag is cleared before Change is emitted, so a handler that sets another page itself
    // does not cause a second Change.
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        const bool user = userChange_;
        userChange_ = false;
        if (user)
            emit Change();
    });
}

void TPageControl::keyPressEvent(QKeyEvent* event)
{
    const int before = currentIndex();
    // Set ahead of the base call because currentChanged fires inside it.
    userChange_ = true;
    QTabWidget::keyPressEvent(event);
    // No page change means no currentChanged to clear the flag, and a flag left set would make the
    // program's next page change look like the user's.
    if (currentIndex() == before)
        userChange_ = false;
}

// ---------------------------------------------------------------------------
// Paint box and its canvas
// ---------------------------------------------------------------------------

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

// The canvas borrows a painter that lives only for this call. RunGuarded keeps an exception from a
// Paint handler from skipping End(), which would leave the canvas pointing at a destroyed painter.
void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    canvas_.Begin(&painter);
    RunGuarded([this] { emit Paint(); });
    canvas_.End();
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] { emit MouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] { emit MouseMove(event->modifiers(), p.x(), p.y()); });
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] { emit MouseUp(event->button(), event->modifiers(), p.x(), p.y()); });
}

// Qt sends this in place of the second press, and the base class, which would forward it to
// mousePressEvent, is not called. A double click therefore gives MouseDown, MouseUp, DblClick,
// MouseUp.
void TPaintBox::mouseDoubleClickEvent(QMouseEvent*)
{
    RunGuarded([this] { emit DblClick(); });
}

// ---------------------------------------------------------------------------
// TStatusBar
// ---------------------------------------------------------------------------

TStatusBar::TStatusBar(const std::vector<int>& panelWidths, QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (std::size_t i = 0; i < panelWidths.size(); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusBarPanel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFixedWidth(panelWidths[i]);
        addWidget(label);
        panels_.push_back(label);
        // Kept in step with panels_, index for index, as the width SetPanelText falls back to.
        widths_.push_back(panelWidths[i]);
    }
}

QString TStatusBar::PanelText(int index) const
{
    if (index < 0 || index >= PanelCount())
        return QString();
    return panels_.at(static_cast<std::size_t>(index))->text();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    if (index < 0 || index >= PanelCount())
        return;
    const auto i = static_cast<std::size_t>(index);
    QLabel* panel = panels_.at(i);
    panel->setText(text);
    // The text's width with the frame, the margins and the label's indent
    // (half an "x" beside a frame).
    const QMargins m = panel->contentsMargins();
    const int needed = panel->fontMetrics().horizontalAdvance(text) +
                       panel->fontMetrics().horizontalAdvance(QLatin1Char('x')) + m.left() +
                       m.right() + 2 * panel->margin();
    // The given width is the lower limit: for a panel given 100 pixels, a text needing 130 makes
    // it 130, and a later one needing 60 brings it back to 100.
    panel->setFixedWidth(std::max(widths_.at(i), needed));
}

int TStatusBar::PanelWidth(int index) const
{
    if (index < 0 || index >= PanelCount())
        return 0;
    // setFixedWidth sets the minimum and maximum alike, so the minimum is the panel's width even
    // before the bar has been laid out.
    return panels_.at(static_cast<std::size_t>(index))->minimumWidth();
}

// ---------------------------------------------------------------------------

QString QtFileFilter(const QString& pipeFilter)
{
    // Names and patterns alternate, so the even parts are the names. Each pattern part is dropped,
    // and a name must therefore carry its pattern in brackets for Qt to filter by it.
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList names;
    for (int i = 0; i < parts.size(); i += 2)
        names << parts.at(i);
    return names.join(QStringLiteral(";;"));
}
