/*
 * Shows one result table in an editable grid and turns it into CSV files or into plot files for
 * separate viewer programs. ShowList fills the grid and sets ListKind, which later decides what
 * Plot and Smith write. Table and PlotTable read the cells back, so edits reach the plots that
 * take a table. Clicks run the handlers inside RunGuarded, while a direct call of a handler has no
 * such wrapper and leaves exceptions to its caller.
 */
#include "results/TForm_List.h"

#include "files/FileTag.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/ModelContainers.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "results/GridCsvFile.h"
#include "results/ResultLists.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <new>
#include <vector>

TForm_List* Form_List = nullptr;

platform::FileDialogRequest ListExportRequest()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Export File");
    request.defaultExt = QStringLiteral("csv");
    request.fileName = QStringLiteral("Untitled.csv");
    request.filter = QtFileFilter(
        QStringLiteral("Data File (*.csv)|*.csv|Text File (*.txt)|*.txt|All Files (*.*)|*.*"));
    request.overwritePrompt = true;
    return request;
}

QPushButton* MakeListButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setFixedSize(75, 25);
    b->setAutoDefault(false);
    return b;
}

TForm_List::TForm_List(QWidget* parent)
    : TFormShell(Form_List, this, "Form_List", QStringLiteral("List"), parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setMinimumSize(521, 223);
    resize(622, 289);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 9, 8, 8);
    layout->setSpacing(9);

    // Five columns and seven rows, of which one column and two rows are fixed. ShowList replaces
    // the first two numbers; the fixed part stays as set here.
    StringGrid1 = new TStringGrid(5, 7, 1, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(kListColumnWidth);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kListRowHeight);
    StringGrid1->setColumnWidth(0, kListNumberWidth);
    layout->addWidget(StringGrid1, 1);

    auto* side = new QVBoxLayout();
    layout->addLayout(side);
    side->setSpacing(0);
    ListBox_Plot = new QListWidget(this);
    ListBox_Plot->setObjectName(QStringLiteral("ListBox_Plot"));
    ListBox_Plot->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox_Plot->setFixedSize(124, 108);
    // These texts last until the first ShowList, which clears them before it adds the real
    // choices.
    for (int i = 1; i <= 8; ++i)
        ListBox_Plot->addItem(QStringLiteral("Item %1").arg(i));
    side->addWidget(ListBox_Plot, 0, Qt::AlignRight);
    side->addSpacing(19);

    Button_Plot = MakeListButton(this, "Button_Plot", "Plot");
    Button_Export = MakeListButton(this, "Button_Export", "Export");
    Button_Smith = MakeListButton(this, "Button_Smith", "Smith");
    for (QPushButton* b : {Button_Plot, Button_Export, Button_Smith}) {
        side->addWidget(b, 0, Qt::AlignHCenter);
        side->addSpacing(15);
    }
    side->addStretch(1);

    SaveDialog1 = ListExportRequest();

    // Qt does not support exceptions that leave a slot, so handlers that can throw are connected
    // through this wrapper. The returned lambda holds handler and sender by value because the
    // arguments of guarded are gone when the click comes.
    const auto guarded = [this](void (TForm_List::*handler)(QObject*), QObject* sender) {
        return [this, handler, sender] {
            RunGuarded([this, handler, sender] { (this->*handler)(sender); });
        };
    };
    connect(Button_Plot, &QPushButton::clicked, this,
            guarded(&TForm_List::Button_PlotClick, Button_Plot));
    connect(Button_Export, &QPushButton::clicked, this,
            guarded(&TForm_List::Button_ExportClick, Button_Export));
    connect(Button_Smith, &QPushButton::clicked, this,
            guarded(&TForm_List::Button_SmithClick, Button_Smith));
    connect(ListBox_Plot, &QListWidget::itemDoubleClicked, this,
            guarded(&TForm_List::ListBox_PlotDblClick, ListBox_Plot));
}

void TForm_List::ShowList(const QString& caption, std::int32_t listKind,
                          const QStringList& plotChoices, bool smithShown, const ResultTable& table)
{
    setWindowTitle(caption);
    ListKind = listKind;
    ListBox_Plot->clear();
    if (!plotChoices.isEmpty()) {
        ListBox_Plot->addItems(plotChoices);
        // Plot takes the current row as the chosen quantity, so one has to be selected from the
        // start. With no choices the row is -1.
        ListBox_Plot->setCurrentRow(0);
    }
    ListBox_Plot->setVisible(!plotChoices.isEmpty());
    Button_Smith->setVisible(smithShown);

    StringGrid1->clearContents();
    StringGrid1->SetColCount(table.ColumnCount());
    StringGrid1->SetRowCount(table.RowCount());
    // The title rows are part of RowCount and are copied like value rows, so table and grid use
    // the same row numbers. Table relies on this when it reads the cells back.
    for (int row = 0; row < table.RowCount(); ++row)
        for (int column = 0; column < table.ColumnCount(); ++column)
            StringGrid1->SetCells(column, row, table.Cell(column, row));
    // Set again for every list, since a column the user has dragged would otherwise keep its width
    // in the next one.
    for (int column = 0; column < table.ColumnCount(); ++column)
        StringGrid1->setColumnWidth(column, column == 0 ? kListNumberWidth : kListColumnWidth);
}

// Swaps a rounded value for its full one only where the cell still has the text the list gave it.
// If the list shows 50.12 for 50.1234, an untouched cell is plotted as 50.1234, but a cell changed
// to 51 stays 51.
ResultTable TForm_List::PlotTable() const
{
    // The caption is tested below because ListKind cannot tell the input list from the
    // input-impedance list: both have the kind Input.
    ResultTable table = Table();
    // The input-impedance list shows Rin and Xin to the digits their errors
    // leave; its plots keep every digit, as the plot files always held
    // them. A cell the user edited keeps the edit.
    if (windowTitle() != QLatin1String(kInputImpedanceListCaption) ||
        !InputImpedanceListAvailable())
        return table;
    ResultTable shown;
    ResultTable full;
    try {
        shown = InputImpedanceTable();
        full = InputImpedanceTable(true);
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so it has to be caught first; the next handler
        // would otherwise hide it and return the rounded table.
        throw;
    } catch (const std::exception&) {
        // The plot's own reading of the currents reports the file.
        return table;
    }
    // The smallest row count limits the loop, so results that no longer have as many frequencies
    // as the grid cannot lead past the end of a table. The comparison ignores blanks around the
    // text, so padding does not count as an edit.
    const int rows = std::min({table.RowCount(), shown.RowCount(), full.RowCount()});
    for (int row = ResultTable::FirstValueRow; row < rows; ++row)
        for (const int column : {2, 3})
            if (column < table.ColumnCount() &&
                table.Cell(column, row).trimmed() == shown.Cell(column, row).trimmed())
                table.SetCell(column, row, full.Cell(column, row));
    return table;
}

ResultTable TForm_List::Table() const
{
    const int columns = StringGrid1->ColCount();
    const int rows = StringGrid1->RowCount();
    // The constructor takes the number of value rows, so the title rows are subtracted here.
    // RowCount includes them again, and the loop copies them too.
    ResultTable table(columns, rows - ResultTable::FirstValueRow);
    for (int row = 0; row < table.RowCount(); ++row)
        for (int column = 0; column < columns; ++column)
            table.SetCell(column, row, StringGrid1->Cells(column, row));
    return table;
}

// Each known kind writes a plot header and then its data. The power budget takes its values from
// the grid, the scattering and segment-current plots read only the result file, and the circuit
// plots use both, so edited cells have no effect on the middle two.
void TForm_List::Button_PlotClick(QObject*)
{
    const std::int32_t kind = ListKind;
    const std::int32_t item = ListBox_Plot->currentRow();
    const QString viewer = QString::fromUtf8(ViewerProgram::Graph);
    switch (kind) {
    case ResultListKind::PowerBudget: {
        const ResultTable table = Table();
        std::vector<std::size_t> leftOut;
        const bool written = WriteHandOverFile([&](platform::BinaryWriter& out) {
            // The values come from the grid; the far-field results must
            // still be there for the plot to belong to them.
            OpenResultFile(ResultFileName::Poynting);
            WritePlotHeader(out, GraphPlotKind::PowerBudgetSweep);
            // Keeps the indices of the frequencies the plot omits, for the message after the file
            // is written.
            leftOut = WritePowerBudgetSweepPlot(item, out, table);
        });
        if (!written)
            return;
        // Before the viewer starts: a box shown later would open behind it.
        if (!leftOut.empty()) {
            QStringList frequencies;
            for (std::size_t f : leftOut)
                frequencies << table.Value(1, static_cast<int>(f)).trimmed();
            // Choice k stands for column k + 2, after the number and frequency columns: item 0
            // takes the title of column 2, item 3 that of column 5.
            platform::MessageDlg(
                QStringLiteral("The plot shows the other frequencies and leaves these out. The "
                               "power budget shows no %1 at %2 %3; the notes of the run say why.")
                    .arg(table.Title(item + 2).trimmed(), frequencies.join(QStringLiteral(", ")),
                         QString::fromLatin1(AppSettings.FrequencyUnitText)),
                platform::MessageKind::Information, platform::MessageButtons::Ok);
        }
        StartViewer(viewer);
        return;
    }
    case ResultListKind::RadarCrossSection:
        HandOverPlot(viewer, [&](platform::BinaryWriter& out) {
            std::ifstream file = OpenResultFile(ResultFileName::Poynting);
            platform::BinaryReader poynting(file);
            WritePlotHeader(out, GraphPlotKind::ScatteringSweep);
            WriteScatteringSweepPlot(item, poynting, out);
        });
        return;
    case ResultListKind::SegmentCurrent:
        // This callback has to return the plot writer's result, which HandOverLeavingOut takes
        // over; the callbacks given to HandOverPlot return nothing.
        HandOverLeavingOut(viewer, [&](platform::BinaryWriter& out) {
            std::ifstream file = OpenResultFile(ResultFileName::Current);
            platform::BinaryReader currents(file);
            WritePlotHeader(out, GraphPlotKind::SegmentCurrentSweep);
            return WriteSegmentCurrentSweepPlot(currents, out, *ModelWireList, *ModelConnectList,
                                                *ModelGNDConnectList, *ModelTransLineList);
        });
        return;
    case ResultListKind::Input:
    case ResultListKind::Source:
    case ResultListKind::Load: {
        // The input-impedance list offers only some of the input list's
        // quantities: its items after the first stand for quantity k + 3.
        std::int32_t quantity = item;
        // Item 0 means the same in both lists and stays 0. In the input-impedance list item 1
        // becomes quantity 4 and item 2 becomes 5, while in the other lists the item is the
        // quantity.
        if (windowTitle() == QLatin1String(kInputImpedanceListCaption) && item != 0)
            quantity = item + 3;
        // For source and load lists this is the plain grid, as their caption does not match in
        // PlotTable.
        const ResultTable table = PlotTable();
        HandOverLeavingOut(viewer, [&](platform::BinaryWriter& out) {
            std::ifstream file = OpenResultFile(ResultFileName::Current);
            platform::BinaryReader currents(file);
            // The list kind goes into the header as the plot kind, so renumbering Input, Source or
            // Load would change the file the viewer reads.
            WritePlotHeader(out, kind);
            return WriteCircuitSweepPlot(kind, quantity, currents, out, *ModelWireList,
                                         *ModelConnectList, *ModelGNDConnectList,
                                         *ModelTransLineList, table);
        });
        return;
    }
    default:
        StartViewer(viewer);
        return;
    }
}

void TForm_List::ListBox_PlotDblClick(QObject* Sender) { Button_PlotClick(Sender); }

void TForm_List::Button_SmithClick(QObject*)
{
    const QString viewer = QString::fromUtf8(ViewerProgram::ImpChart);
    if (ListKind != ResultListKind::Input) {
        StartViewer(viewer);
        return;
    }
    const ResultTable table = PlotTable();
    HandOverPlot(viewer, [&table](platform::BinaryWriter& out) {
        // Opened only to make sure the results are there: the stream is dropped at once, and the
        // values come from the table.
        OpenResultFile(ResultFileName::Current);
        WritePlotHeader(out, SmithPlotKind::InputImpedance);
        WriteSmithPlot(out, table);
    });
}

void TForm_List::Button_ExportClick(QObject*)
{
    const std::optional<platform::FileDialogAnswer> answer = platform::PromptSaveFile(SaveDialog1);
    if (!answer)
        return;
    // Name and filter are stored before the file is written, so the next dialog offers them even
    // if the writing fails.
    SaveDialog1.fileName = answer->fileName;
    SaveDialog1.filterIndex = answer->filterIndex;
    // The result can be ignored because WriteListCsv shows the error box itself.
    WriteListCsv(answer->fileName);
}

bool TForm_List::WriteListCsv(const QString& path)
{
    if (GridCsvFile(platform::NativePath(path), *StringGrid1))
        return true;
    platform::ShowError(QString::fromUtf8(kCantSaveCsv));
    return false;
}
