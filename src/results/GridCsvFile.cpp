/*
 * Writes a grid of texts as a semicolon-separated file, fetching each cell while the file is being
 * written. Every overload ends in the one taking a line-writing callback and an error code, which
 * alone opens the file and writes the separator line. The table and grid forms only adapt their
 * cell access to a (column, row) callback; the forms without an error code drop the reason and
 * keep the bool.
 */
#include "results/GridCsvFile.h"

#include "files/ResultTable.h"
#include "widgets/ListGrid.h"
#include "widgets/Widgets.h"

#include <QByteArray>

void GridCsvLines::Cell(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // The explicit length makes an empty cell just ";": the cells "a", "" and "b" give "a;;b;".
    out_.Bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    out_.U8(';');
}

void GridCsvLines::EndLine()
{
    out_.U8('\r');
    out_.U8('\n');
}

bool GridCsvFile(const std::filesystem::path& path, const std::function<void(GridCsvLines&)>& lines,
                 std::error_code& error)
{
    return platform::WriteFileAtomically(
        path,
        [&lines](platform::BinaryWriter& out) {
            static constexpr char kSeparatorLine[] = "SEP=;";
            // sizeof counts the terminating null, so 6 - 1 = 5 bytes go out.
            out.Bytes(kSeparatorLine, sizeof kSeparatorLine - 1);
            GridCsvLines csv(out);
            csv.EndLine();
            lines(csv);
        },
        error);
}

bool GridCsvFile(const std::filesystem::path& path, const std::function<void(GridCsvLines&)>& lines)
{
    std::error_code error;
    return GridCsvFile(path, lines, error);
}

bool GridCsvFile(const std::filesystem::path& path, int columnCount, int rowCount,
                 const std::function<QString(int, int)>& cell, std::error_code& error)
{
    return GridCsvFile(
        path,
        [&](GridCsvLines& csv) {
            // With no rows the file holds the separator line alone; with no columns each row is an
            // empty line.
            for (int row = 0; row < rowCount; ++row) {
                for (int column = 0; column < columnCount; ++column)
                    csv.Cell(cell(column, row));
                csv.EndLine();
            }
        },
        error);
}

bool GridCsvFile(const std::filesystem::path& path, int columnCount, int rowCount,
                 const std::function<QString(int, int)>& cell)
{
    std::error_code error;
    return GridCsvFile(path, columnCount, rowCount, cell, error);
}

bool GridCsvFile(const std::filesystem::path& path, const ResultTable& table)
{
    return GridCsvFile(path, table.ColumnCount(), table.RowCount(),
                       [&table](int column, int row) { return table.Cell(column, row); });
}

bool GridCsvFile(const std::filesystem::path& path, const TStringGrid& grid)
{
    std::error_code error;
    // Passing error picks the overload below; without it this function would call itself
    // endlessly.
    return GridCsvFile(path, grid, error);
}

bool GridCsvFile(const std::filesystem::path& path, const TStringGrid& grid, std::error_code& error)
{
    return GridCsvFile(
        path, grid.ColCount(), grid.RowCount(),
        [&grid](int column, int row) { return grid.Cells(column, row); }, error);
}

bool GridCsvFile(const std::filesystem::path& path, const TListGrid& grid)
{
    std::error_code error;
    return GridCsvFile(path, grid, error);
}

bool GridCsvFile(const std::filesystem::path& path, const TListGrid& grid, std::error_code& error)
{
    // The counts are taken once, before the first cell is read.
    return GridCsvFile(
        path, grid.ColCount(), grid.RowCount(),
        [&grid](int column, int row) { return grid.Cells(column, row); }, error);
}
