// The CSV files of the result grids and lists.
//
// Every CSV file the main program writes, except the near-field " 2D Cut"
// export, has this one layout: the line "SEP=;", then one line per grid row
// (the title and unit rows included), in which every cell's text, the last
// one's too, is followed by ";". Texts go out exactly as they stand, leading
// blanks included, without quoting or escaping; lines end with CR LF; the
// bytes are Latin-1 ("²" is 0xB2, "º" 0xBA; a character outside Latin-1
// becomes "?").
//
// The file is written through a temporary file and a rename, so a failed
// save (an unwritable folder, a full disk) leaves an existing file as it was.
// The writers report failure by returning false; the caller shows its box
// ("Can't save CSV file." and the like).
#pragma once

#include "platform/BinaryIO.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <system_error>

class ResultTable;
class TListGrid;
class TStringGrid;

// The lines of a CSV file being written, cell by cell.
class GridCsvLines {
public:
    explicit GridCsvLines(platform::BinaryWriter& out) : out_(out) {}
    // The cell's text followed by ";".
    void Cell(const QString& text);
    // Ends the line (CR LF).
    void EndLine();

private:
    platform::BinaryWriter& out_;
};

// Writes "SEP=;" and a line end, then whatever `lines` writes (for files
// whose rows are produced while they are written). True when the file is
// complete and in place.
bool GridCsvFile(const std::filesystem::path& path,
                 const std::function<void(GridCsvLines&)>& lines);
// The same, `error` saying why a write failed (platform::IsMemoryRefusal for
// a refused allocation).
bool GridCsvFile(const std::filesystem::path& path, const std::function<void(GridCsvLines&)>& lines,
                 std::error_code& error);
// The rows 0 to rowCount - 1 of a grid, cells 0 to columnCount - 1 each,
// `cell(column, row)` giving the texts.
bool GridCsvFile(const std::filesystem::path& path, int columnCount, int rowCount,
                 const std::function<QString(int, int)>& cell);
bool GridCsvFile(const std::filesystem::path& path, int columnCount, int rowCount,
                 const std::function<QString(int, int)>& cell, std::error_code& error);
// A result table, every row of it (title and unit rows included).
bool GridCsvFile(const std::filesystem::path& path, const ResultTable& table);
// A string grid as it shows now (cells the user edited included).
bool GridCsvFile(const std::filesystem::path& path, const TStringGrid& grid);
bool GridCsvFile(const std::filesystem::path& path, const TStringGrid& grid,
                 std::error_code& error);
bool GridCsvFile(const std::filesystem::path& path, const TListGrid& grid);
bool GridCsvFile(const std::filesystem::path& path, const TListGrid& grid, std::error_code& error);
