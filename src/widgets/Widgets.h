// Widgets shared by the forms of the main program.
//
// They give the forms the control model the program's code is written
// against: a radio group with an item index, a string grid addressed by
// column and row with its fixed rows and columns inside the body, collapsible
// category panels, a page control that reports only the user's page changes,
// a paint box with a persistent canvas, a status bar of fixed panels, and the
// modal results of dialogs, the colour chooser. Also the guard that turns an exception escaping
// an event handler into an error box.
#pragma once

#include "platform/Canvas.h"

#include <QDialog>
#include <QGroupBox>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>

#include <exception>
#include <functional>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPainter;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

// Modal results of the dialogs.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// Shows the message of an exception that escaped an event handler in an
// error box; the program goes on. A std::bad_alloc is named as memory
// ("Not enough memory."), in a box made with the memory reserve given back
// (or on stderr when even that box cannot be made); the reserve is taken
// again after it.
void ShowHandlerException(const std::exception& e);
void ShowUnknownHandlerException();

// Runs `handler`, showing any exception that escapes it in an error box.
void RunGuarded(const std::function<void()>& handler);

// A modal dialog form. Closing it with its close box or Escape gives the
// modal result mrCancel; OK buttons end it with done(mrOk). Return presses
// its OK button (the push button named "Button_OK"), unless the form made
// another button its default or the control with the focus takes Return
// itself (a focused button presses itself, a text box starts a new line):
// the button becomes the default each time the form is shown.
class TDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogForm(QWidget* parent = nullptr);
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// A dialog form with one program-wide instance, `Form_<Name>`: the
// constructor names the form, sets its caption and points the global at it;
// the destructor clears the global again if it still points here. Every
// dialog of the program derives from it, passing its own `this` (so no cast
// of a form under construction is needed):
//   class TForm_Arc : public TFormShell<TForm_Arc> { ... };
//   TForm_Arc::TForm_Arc(QWidget* parent)
//       : TFormShell(Form_Arc, this, "Form_Arc", QStringLiteral("Draw"), parent) {}
template <typename Form>
class TFormShell : public TDialogForm {
public:
    TFormShell(Form*& global, Form* self, const char* objectName, const QString& caption,
               QWidget* parent)
        : TDialogForm(parent), global_(global), self_(self)
    {
        global_ = self_;
        setObjectName(QString::fromUtf8(objectName));
        setWindowTitle(caption);
    }
    ~TFormShell() override
    {
        if (global_ == self_)
            global_ = nullptr;
    }
    TFormShell(const TFormShell&) = delete;
    TFormShell& operator=(const TFormShell&) = delete;

private:
    Form*& global_;
    Form* const self_;
};

// The colour chooser of a form, through the platform layer's colour prompt.
struct TColorDialog {
    platform::Color Color = platform::clSilver;
    // Shows the chooser; true and the new colour when it is confirmed.
    bool Execute();
};

// Up and down arrows attached to an edit holding a whole number: a click
// reads the edit, steps the number by the increment (one unless set) within
// the range, writes it back and then emits Click.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent = nullptr);

    int Position() const { return position_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Increment() const { return increment_; }
    void SetIncrement(int increment) { increment_ = increment; }
    QLineEdit* Associate() const { return associate_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }
    // Steps the position by `delta` (kept within the range) and writes it
    // into the edit.
    void Step(int delta);
    // Sets the position (kept within the range) and writes it into the edit.
    void SetPosition(int position);

signals:
    // An arrow was clicked; the edit already shows the stepped position.
    void Click();

private:
    QLineEdit* associate_;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int min_;
    int max_;
    int position_;
    int increment_ = 1;
};

// A group of radio buttons with an item index (-1: none chosen).
// Click is emitted whenever a button becomes the chosen one, by the user or
// by SetItemIndex, and not when the index is set to what it already is.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns = 1,
                QWidget* parent = nullptr);

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Count() const { return static_cast<int>(buttons_.size()); }
    QStringList Items() const;
    // Replaces the items; no item is chosen afterwards.
    void SetItems(const QStringList& items);
    QRadioButton* Button(int index) const;
    int Columns() const { return columns_; }

signals:
    void Click();

private:
    void Rebuild(const QStringList& items);
    void OnToggled(int id, bool checked);

    QButtonGroup* group_ = nullptr;
    std::vector<QRadioButton*> buttons_;
    int columns_ = 1;
    int itemIndex_ = -1;
};

// A grid of text cells addressed as Cells(column, row). The fixed rows and
// columns are part of the body (row 0 is the first row, fixed or not), drawn
// as headers and not editable.
class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    TStringGrid(int colCount, int rowCount, int fixedCols, int fixedRows,
                QWidget* parent = nullptr);

    QString Cells(int col, int row) const;
    // Writes outside the grid are ignored.
    void SetCells(int col, int row, const QString& text);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    void SetColCount(int n);
    void SetRowCount(int n);
    void SetFixedCols(int n);
    void SetFixedRows(int n);

private:
    void StyleCells();
    // Flags and background of one cell by whether it is fixed.
    void StyleCell(int row, int col, QTableWidgetItem* it);

    int fixedCols_ = 0;
    int fixedRows_ = 0;
};

// A collapsible panel with a caption bar; children go into Content().
class TCategoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCategoryPanel(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Collapsed() const { return collapsed_; }
    void SetCollapsed(bool collapsed);
    QWidget* Content() const { return content_; }

private:
    QToolButton* header_ = nullptr;
    QWidget* content_ = nullptr;
    bool collapsed_ = false;
};

// Category panels stacked one above the other. With `scrolling` the panels
// sit in a vertical scroll area, for a group that may be taller than its
// place.
class TCategoryPanelGroup : public QWidget {
    Q_OBJECT
public:
    explicit TCategoryPanelGroup(QWidget* parent = nullptr, bool scrolling = false);
    TCategoryPanel* AddPanel(const QString& objectName, const QString& caption);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TCategoryPanel* Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }

private:
    QVBoxLayout* layout_ = nullptr;
    std::vector<TCategoryPanel*> panels_;
};

// A tab widget whose Change signal reports only the pages the user selects
// (a click on a tab or the keyboard); pages set by the program stay silent.
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int index) { setCurrentIndex(index); }

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool userChange_ = false;
};

// A canvas whose drawing state (pen, brush, font colour, pen position)
// outlives each paint: while its paint box paints, the primitives reach the
// paint box's painter; at any other time they are dropped.
class PaintBoxCanvas : public platform::ForwardingCanvas {
public:
    void Begin(QPainter* painter) { painter_ = painter; }
    void End() { painter_ = nullptr; }
    bool Painting() const { return painter_ != nullptr; }

protected:
    QPainter* CurrentPainter() const override { return painter_; }

private:
    QPainter* painter_ = nullptr;
};

// A drawing area: Paint is emitted inside each paint, with Canvas() drawing
// onto the widget; the mouse signals carry the button, the modifier keys and
// the widget position.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);
    platform::Canvas* Canvas() { return &canvas_; }

signals:
    void Paint();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    PaintBoxCanvas canvas_;
};

// A status bar of text panels of given widths. A panel whose text needs
// more room is widened to the text (the panels after it move right), and
// narrows again to its given width for a shorter text: no text is cut.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    TStatusBar(const std::vector<int>& panelWidths, QWidget* parent = nullptr);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const;

private:
    std::vector<QLabel*> panels_;
    std::vector<int> widths_;  // the given widths
};

// Turns a filter of the form "Text (*.txt)|*.txt|All (*.*)|*.*" into Qt's
// "Text (*.txt);;All (*.*)".
QString QtFileFilter(const QString& pipeFilter);
