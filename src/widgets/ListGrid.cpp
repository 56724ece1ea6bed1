/*
 * Serves a table view's cells on demand and lays edited texts over them. The view's painting and
 * editing and the grid's Cells and SetCells meet in the model's Text and SetText, which both check
 * the bounds first. Addresses are (column, row) here but (row, column) in Qt's index calls, so the
 * order swaps where the two meet. The source is called anew at each read of an unedited cell, so
 * whatever it captures must stay valid until the next SetSource.
 */
#include "widgets/ListGrid.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QHash>
#include <QHeaderView>

#include <algorithm>

// The cells of a TListGrid: the source's texts with the user's edits over
// them, and the flags and background of the fixed cells.
class ListGridModel : public QAbstractTableModel {
public:
    ListGridModel(int fixedCols, int fixedRows, QObject* parent)
        : QAbstractTableModel(parent), fixedCols_(std::max(fixedCols, 0)),
          fixedRows_(std::max(fixedRows, 0))
    {}

    void SetSource(int colCount, int rowCount, TListGrid::CellSource cell)
    {
        // The reset makes the view drop its indexes and selection, which may point at cells the
        // new counts no longer have.
        beginResetModel();
        cols_ = std::max(colCount, 0);
        rows_ = std::max(rowCount, 0);
        cell_ = std::move(cell);
        // Edits are kept by position, so old ones would otherwise show over the new source's
        // cells.
        edits_.clear();
        endResetModel();
    }

    bool Inside(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < cols_ && row < rows_;
    }

    QString Text(int col, int row) const
    {
        if (!Inside(col, row))
            return QString();
        if (!edits_.isEmpty()) {
            const auto edit = edits_.constFind(Key(col, row));
            // Being in the hash decides, not the text: a cell edited to an empty string stays
            // empty and does not fall back to the source.
            if (edit != edits_.constEnd())
                return *edit;
        }
        return cell_ ? cell_(col, row) : QString();
    }

    // Fixed cells are not refused here, so SetCells can write headings; setData turns the user's
    // edits of them away before it calls this.
    void SetText(int col, int row, const QString& text)
    {
        if (!Inside(col, row))
            return;
        edits_.insert(Key(col, row), text);
        const QModelIndex at = index(row, col);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    }

    bool Fixed(int col, int row) const { return row < fixedRows_ || col < fixedCols_; }

    void SetFixed(int cols, int rows)
    {
        fixedCols_ = std::max(cols, 0);
        fixedRows_ = std::max(rows, 0);
        // Without cells there are no corner indexes to report. No roles are named, which tells the
        // view that any of them may have changed.
        if (rows_ > 0 && cols_ > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    }

    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    void SetFixedBrush(const QBrush& brush) { fixedBrush_ = brush; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent is a cell, and cells of a table have no children.
        return parent.isValid() ? 0 : rows_;
    }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : cols_;
    }

    QVariant data(const QModelIndex& at, int role) const override
    {
        if (!at.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return Text(at.column(), at.row());
        case Qt::BackgroundRole:
            if (Fixed(at.column(), at.row()))
                return fixedBrush_;
            return {};
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& at, const QVariant& value, int role) override
    {
        if (!at.isValid() || role != Qt::EditRole || Fixed(at.column(), at.row()))
            return false;
        SetText(at.column(), at.row(), value.toString());
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& at) const override
    {
        if (!at.isValid())
            return Qt::NoItemFlags;
        if (Fixed(at.column(), at.row()))
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

private:
    // Row in the upper 32 bits, column in the lower: column 3, row 2 gives 2 * 4294967296 + 3 =
    // 8589934595, so no two cells share a key.
    static quint64 Key(int col, int row)
    {
        return (static_cast<quint64>(static_cast<quint32>(row)) << 32) | static_cast<quint32>(col);
    }

    int cols_ = 0;
    int rows_ = 0;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    TListGrid::CellSource cell_;
    QHash<quint64, QString> edits_;
    QBrush fixedBrush_;
};

TListGrid::TListGrid(int fixedCols, int fixedRows, QWidget* parent)
    : QTableView(parent), model_(new ListGridModel(fixedCols, fixedRows, this))
{
    // Set before the model is attached, since SetFixedBrush sends no dataChanged.
    model_->SetFixedBrush(palette().brush(QPalette::Button));
    setModel(model_);
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    // Every row as high as the default: the view needs no height per row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void TListGrid::SetSource(int colCount, int rowCount, CellSource cell)
{
    model_->SetSource(colCount, rowCount, std::move(cell));
}

QString TListGrid::Cells(int col, int row) const { return model_->Text(col, row); }

void TListGrid::SetCells(int col, int row, const QString& text) { model_->SetText(col, row, text); }

int TListGrid::ColCount() const { return model_->columnCount(); }

int TListGrid::RowCount() const { return model_->rowCount(); }

int TListGrid::FixedCols() const { return model_->FixedCols(); }

int TListGrid::FixedRows() const { return model_->FixedRows(); }

// SetFixed takes both counts, so the other one is passed back unchanged.
void TListGrid::SetFixedCols(int n) { model_->SetFixed(n, model_->FixedRows()); }

void TListGrid::SetFixedRows(int n) { model_->SetFixed(model_->FixedCols(), n); }
