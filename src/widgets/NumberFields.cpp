/*
 * Finds the first edit of a dialog whose text is no usable number and reports it, leaving what the
 * dialog stores to the caller. FieldsOf gathers the edits the user can reach, and gives each a
 * message built from the label that the nested layouts place beside or above it. Accept passes
 * that list to FirstRefused, which runs the caller's reader through Storable, and hands a failure
 * to Refuse. Fields hold plain pointers to the edits, so a list must not outlive its form.
 */
#include "widgets/NumberFields.h"

#include "platform/Dialogs.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>

#include <cmath>
#include <exception>
#include <new>

namespace numberfields {

namespace {

// Where a widget or a layout sits: the layout holding it and its index there.
struct Slot {
    QLayout* layout = nullptr;
    int index = -1;
};

// Depth-first search for either a widget or a nested layout; callers pass null for the one they
// don't seek. The result names the innermost layout holding it, since an item's index means
// something only there. An item that is no layout passes null to the recursion, which ends at
// once.
Slot FindIn(QLayout* layout, const QWidget* widget, const QLayout* inner)
{
    if (layout == nullptr)
        return {};
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Without the null checks a search for a layout would match the first spacer, whose widget
        // is null, and a search for a widget would match the first item that is no layout.
        if ((widget != nullptr && item->widget() == widget) ||
            (inner != nullptr && item->layout() == inner))
            return {layout, i};
        if (const Slot found = FindIn(item->layout(), widget, inner); found.layout != nullptr)
            return found;
    }
    return {};
}

QString CleanCaption(QString caption)
{
    // The closing bracket is optional, so a unit left open is dropped up to the end of the text.
    // "&Width [mm]:" becomes "Width :" once unit and mnemonic mark are gone, then "Width".
    static const QRegularExpression unit(QStringLiteral("\\[[^\\]]*\\]?"));
    caption.remove(unit);
    caption.remove(QLatin1Char('&'));
    caption = caption.simplified();
    while (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

QString LabelCaption(QLayoutItem* item)
{
    if (item == nullptr)
        return {};
    if (const auto* label = qobject_cast<const QLabel*>(item->widget()))
        return CleanCaption(label->text());
    return {};
}

// The caption of the label left of cell (row, column) of the grid.
QString LeftOf(QGridLayout* grid, int row, int column)
{
    for (int i = 0; i < grid->count(); ++i) {
        int r = 0, c = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &r, &c, &rowSpan, &columnSpan);
        // Spans count: an item at column 1 spanning 2 columns ends right before column 3. The
        // first item that fits decides, and gives an empty caption if it is no label.
        if (r == row && c + columnSpan == column)
            return LabelCaption(grid->itemAt(i));
    }
    return {};
}

// The caption of the label right above cell (row, column) of the grid.
QString Above(QGridLayout* grid, int row, int column)
{
    for (int i = 0; i < grid->count(); ++i) {
        int r = 0, c = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &r, &c, &rowSpan, &columnSpan);
        if (r + rowSpan == row && c == column)
            return LabelCaption(grid->itemAt(i));
    }
    return {};
}

// The caption of a label spanning row `row` of the grid from column 0.
QString RowCaption(QGridLayout* grid, int row)
{
    for (int i = 0; i < grid->count(); ++i) {
        int r = 0, c = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &r, &c, &rowSpan, &columnSpan);
        if (r == row && c == 0)
            return LabelCaption(grid->itemAt(i));
    }
    return {};
}

QString CaptionOf(const QLineEdit* edit)
{
    const QWidget* parent = edit->parentWidget();
    if (parent == nullptr)
        return {};
    const Slot slot = FindIn(parent->layout(), edit, nullptr);
    if (auto* grid = qobject_cast<QGridLayout*>(slot.layout)) {
        int r = 0, c = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(slot.index, &r, &c, &rowSpan, &columnSpan);
        const QString left = LeftOf(grid, r, c);
        return left.isEmpty() ? Above(grid, r, c) : left;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(slot.layout)) {
        const QString caption =
            slot.index > 0 ? LabelCaption(box->itemAt(slot.index - 1)) : QString();
        // A line of labelled edits below a caption row of a grid.
        const Slot outer = FindIn(parent->layout(), nullptr, box);
        // Needs a caption of the edit's own: with "X:" before the edit in a box at grid row 3 and
        // "Center:" at row 2, column 0, the result is "Center X". A box that is itself the
        // parent's top layout is no item of any grid, so its caption stands alone.
        if (auto* grid = qobject_cast<QGridLayout*>(outer.layout);
            grid != nullptr && !caption.isEmpty()) {
            int r = 0, c = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(outer.index, &r, &c, &rowSpan, &columnSpan);
            const QString row = r > 0 ? RowCaption(grid, r - 1) : QString();
            if (!row.isEmpty())
                return row + QLatin1Char(' ') + caption;
        }
        return caption;
    }
    return {};
}

}  // namespace

bool Storable(const QString& text, double toStored, Reader read)
{
    try {
        const double value = read(text);
        // The product is checked apart from the number because it can overflow alone: 1e308 is
        // finite, but times 1000 it is infinite.
        return std::isfinite(value) && std::isfinite(value * toStored);
    } catch (const std::bad_alloc&) {
        throw;  // no invalid number: the event handler's box says that memory was refused
    } catch (const std::exception&) {
        return false;
    }
}

QString InvalidMessageOf(const QLineEdit* edit)
{
    QString caption = CaptionOf(edit);
    if (caption.isEmpty())
        caption = edit->objectName();
    return QStringLiteral("Invalid %1.").arg(caption);
}

bool InUse(const QLineEdit* edit, const QWidget* form)
{
    // Enabled is judged relative to the form, so a form that is itself disabled doesn't make its
    // edits unreachable.
    if (!edit->isEnabledTo(const_cast<QWidget*>(form)) || edit->isReadOnly())
        return false;
    // isHidden tells of widgets hidden themselves, not of those merely inside a hidden parent,
    // hence the walk over each ancestor below the form. It also works before the form is shown,
    // when isVisible would be false throughout.
    for (const QWidget* w = edit; w != nullptr && w != form; w = w->parentWidget()) {
        // A stacked widget hides the pages that are not current, so a hidden page alone must not
        // rule the edit out.
        const bool tabPage = qobject_cast<const QStackedWidget*>(w->parentWidget()) != nullptr;
        if (w->isHidden() && !tabPage)
            return false;
    }
    return true;
}

std::vector<Field> FieldsOf(const QWidget* form, double toStored,
                            const std::map<const QLineEdit*, QString>& messages)
{
    std::vector<Field> fields;
    const QList<QLineEdit*> edits = form->findChildren<QLineEdit*>();
    // The tab chain gives the order a user fills the dialog in; edits outside
    // it follow in creation order.
    std::vector<QLineEdit*> ordered;
    QWidget* w = const_cast<QWidget*>(form)->nextInFocusChain();
    // The chain is a ring through the whole window, so it leads back to the form and may pass
    // edits outside it, which the lookup in `edits` drops. The guard bounds the walk should the
    // form not come round again.
    for (int guard = 0; w != nullptr && w != form && guard < 10000; ++guard) {
        if (auto* edit = qobject_cast<QLineEdit*>(w);
            edit != nullptr && edits.contains(edit) &&
            std::find(ordered.begin(), ordered.end(), edit) == ordered.end())
            ordered.push_back(edit);
        w = w->nextInFocusChain();
    }
    for (QLineEdit* edit : edits)
        if (std::find(ordered.begin(), ordered.end(), edit) == ordered.end())
            ordered.push_back(edit);
    for (QLineEdit* edit : ordered) {
        // Edits inside other controls (spin boxes, combo boxes) are theirs.
        if (qobject_cast<QLineEdit*>(edit) == nullptr || edit->parentWidget() == nullptr ||
            !edit->objectName().startsWith(QStringLiteral("Edit")))
            continue;
        if (!InUse(edit, form))
            continue;
        // A message given by the caller wins over the one derived from the layout.
        const auto own = messages.find(edit);
        fields.push_back(
            {edit, toStored, own != messages.end() ? own->second : InvalidMessageOf(edit)});
    }
    return fields;
}

std::optional<Field> FirstRefused(const std::vector<Field>& fields, Reader read)
{
    for (const Field& field : fields)
        if (!Storable(field.edit->text(), field.toStored, read))
            return field;
    return std::nullopt;
}

void Refuse(const Field& field)
{
    platform::ShowError(field.message);
    // Every tab page on the way up comes to the front.
    for (QWidget* w = field.edit; w != nullptr; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (stack == nullptr)
            continue;
        // A tab widget keeps its pages in a stacked widget of its own. The switch goes through the
        // tab widget, so that the tab bar follows the page. With nested tabs the walk turns the
        // inner page first, then the outer.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
    // Comes after the page switches, when the edit is no longer on a page behind another; with all
    // text selected, typing replaces the refused entry.
    field.edit->setFocus(Qt::OtherFocusReason);
    field.edit->selectAll();
}

bool Accept(const std::vector<Field>& fields, Reader read)
{
    // An empty list has nothing to refuse and is accepted.
    if (const std::optional<Field> refused = FirstRefused(fields, read)) {
        Refuse(*refused);
        return false;
    }
    return true;
}

}  // namespace numberfields
