/*
 * Shows one result list at a time in a grid window, writes it as CSV and hands spectra to the
 * graph viewer. Each list call first reads its table under RunReportingErrors and returns false on
 * failure with the window untouched; only then are the buttons arranged and the grid given its new
 * source. The spectrum calls also store DataListKind, from which the plot button later chooses the
 * result files to open and the data to write. SaveDialog1 is shared by the two exports that ask
 * for a file name, so an answer given in one is the other's starting point.
 */
#include "results/TForm_DataList.h"

#include "files/FileTag.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/ModelContainers.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "results/FieldLists.h"
#include "results/GridCsvFile.h"
#include "results/TForm_FarFieldPoint.h"
#include "results/TForm_List.h"
#include "results/TForm_SelectFreq.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <new>
#include <optional>
#include <system_error>

TForm_DataList* Form_DataList = nullptr;

TForm_DataList::TForm_DataList(QWidget* parent)
    : TFormShell(Form_DataList, this, "Form_DataList", QStringLiteral("Data List"), parent)
{
    setMinimumSize(404, 261);
    resize(593, 289);
    StringGrid = new TListGrid(1, 2, this);
    // An empty source of 11 columns and 20 rows gives the window its shape until ShowTable
    // supplies a real one.
    StringGrid->SetSource(11, 20, {});
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->setDefaultSectionSize(kListColumnWidth);
    StringGrid->verticalHeader()->setDefaultSectionSize(kListRowHeight);
    // Set after the default section size, which resizes the columns already there and would
    // overwrite this width.
    StringGrid->setColumnWidth(0, kListNumberWidth);
    RadioGroup_Export =
        new TRadioGroup(QStringLiteral(" Export Options "),
                        {QStringLiteral(" Full"), QStringLiteral(" 2D Cut")}, 1, this);
    RadioGroup_Export->setObjectName(QStringLiteral("RadioGroup_Export"));
    RadioGroup_Export->SetItemIndex(0);
    RadioGroup_Export->setFixedWidth(95);
    Button_Plot = MakeListButton(this, "Button_Plot", "Plot");
    Button_Export = MakeListButton(this, "Button_Export", "Export");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 9, 9, 8);
    row->addWidget(StringGrid, 1);
    // Created without a parent because addLayout hands it to the outer row, which then owns it.
    auto* side = new QVBoxLayout();
    row->addLayout(side);
    side->addWidget(RadioGroup_Export, 0, Qt::AlignHCenter);
    side->addSpacing(8);
    side->addWidget(Button_Plot, 0, Qt::AlignHCenter);
    side->addSpacing(15);
    side->addWidget(Button_Export, 0, Qt::AlignHCenter);
    side->addStretch(1);

    SaveDialog1 = ListExportRequest();

    connect(Button_Plot, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_PlotClick(Button_Plot); }); });
    connect(Button_Export, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_ExportClick(Button_Export); }); });
}

// Fits the side controls to the kind of list: plotting is offered for spectra, the export choice
// for near-field patterns.
void TForm_DataList::Arrange(Layout layout)
{
    Button_Plot->setVisible(layout == Layout::Spectrum);
    RadioGroup_Export->setVisible(layout == Layout::NearFieldPattern);
    // Button_ExportClick reads this choice even while the group is hidden, so a cut picked for a
    // near-field pattern must not survive into another kind of list. Going from one near-field
    // pattern to the next keeps the choice.
    if (layout != Layout::NearFieldPattern)
        RadioGroup_Export->SetItemIndex(0);
}

void TForm_DataList::ShowNote(const QString& note)
{
    if (!note.isEmpty())
        platform::MessageDlg(note, platform::MessageKind::Information,
                             platform::MessageButtons::Ok);
}

// Takes ownership of the table and keeps it inside the grid's cell callback, so the cells stay
// readable after the caller has returned.
void TForm_DataList::ShowTable(const QString& caption, ResultTable table)
{
    setWindowTitle(caption);
    // Both counts are read before the callback is built, since its capture moves the table away
    // and leaves nothing dependable to ask.
    const int columns = table.ColumnCount();
    const int rows = table.RowCount();
    // The grid reads the list's cells as it draws them.
    StringGrid->SetSource(columns, rows, [table = std::move(table)](int column, int row) {
        return table.Cell(column, row);
    });
    StringGrid->SetFixedRows(2);
    StringGrid->SetFixedCols(1);
    // Widths are set again for every list, because the column count can differ from that of the
    // previous one; column 0 has its own width.
    for (int c = 1; c < columns; ++c)
        StringGrid->setColumnWidth(c, kListColumnWidth);
    StringGrid->setColumnWidth(0, kListNumberWidth);
}

// Lists one far-field direction over the frequencies. Returns false without a message when the
// form holding the direction does not exist; a read failure is reported by RunReportingErrors.
bool TForm_DataList::ListFarFieldSpectrum()
{
    if (Form_FarFieldPoint == nullptr)
        return false;
    const int theta = Form_FarFieldPoint->ComboBox_Theta->currentIndex();
    const int phi = Form_FarFieldPoint->ComboBox_Phi->currentIndex();
    CaptionedTable list;
    if (!RunReportingErrors([&] { list = FarFieldSpectrumList(theta, phi); }, ResultNotDone::List))
        return false;
    ShowNote(list.note);
    Arrange(Layout::Spectrum);
    DataListKind = GraphPlotKind::FarFieldSweep;
    ShowTable(list.caption, std::move(list.table));
    return true;
}

// DataListKind keeps its earlier value here, as a pattern has no plot of its own and Arrange hides
// the button that would use it.
bool TForm_DataList::ListFarFieldPattern()
{
    CaptionedTable list;
    if (!RunReportingErrors([&] { list = FarFieldPatternList(SelectedFrequencyOfCommand()); },
                            ResultNotDone::List))
        return false;
    Arrange(Layout::FarFieldPattern);
    ShowTable(list.caption, std::move(list.table));
    return true;
}

// NearFieldPoint is a callable that yields the x, y and z indexes of the point; while it is empty
// the call returns false without a message.
bool TForm_DataList::ListNearSpectrum(bool magnetic)
{
    if (!NearFieldPoint)
        return false;
    const std::array<int, 3> point = NearFieldPoint();
    CaptionedTable list;
    if (!RunReportingErrors(
            [&] { list = NearFieldSpectrumList(magnetic, point[0], point[1], point[2]); },
            ResultNotDone::List))
        return false;
    ShowNote(list.note);
    Arrange(Layout::Spectrum);
    DataListKind = NearFieldSpectrumKind(magnetic);
    ShowTable(list.caption, std::move(list.table));
    return true;
}

bool TForm_DataList::ListNearPattern(bool magnetic)
{
    CaptionedTable list;
    if (!RunReportingErrors(
            [&] { list = NearFieldPatternList(magnetic, SelectedFrequencyOfCommand()); },
            ResultNotDone::List))
        return false;
    Arrange(Layout::NearFieldPattern);
    ShowTable(list.caption, std::move(list.table));
    return true;
}

// Writes the pattern straight from the result files, row by row, without filling the grid or
// changing the list on show.
void TForm_DataList::ExportNearPatternCsv(bool magnetic)
{
    const std::optional<platform::FileDialogAnswer> answer = platform::PromptSaveFile(SaveDialog1);
    if (!answer)
        return;
    SaveDialog1.fileName = answer->fileName;
    SaveDialog1.filterIndex = answer->filterIndex;
    // Fetched once before writing starts, so all rows belong to the same frequency.
    const int k = SelectedFrequencyOfCommand();
    QString readError;
    const bool written =
        GridCsvFile(platform::NativePath(answer->fileName), [&](GridCsvLines& csv) {
            // After GridCsvFile only a bool is left to tell what happened. The text of a read
            // failure is therefore saved here, and the rethrow still makes the write fail. An
            // empty readError afterwards means that the file itself could not be written.
            try {
                StreamNearFieldPattern(magnetic, k, [&csv](const QStringList& cells) {
                    for (const QString& cell : cells)
                        csv.Cell(cell);
                    csv.EndLine();
                });
            } catch (const ResultReadError&) {
                readError = ResultErrorText();
                throw;
            } catch (const PlotDataError&) {
                readError = ResultErrorText();
                throw;
            }
        });
    if (!written)
        platform::ShowError(readError.isEmpty() ? QString::fromUtf8(kCantSaveCsv) : readError);
}

void TForm_DataList::Button_PlotClick(QObject*)
{
    const std::int32_t kind = DataListKind;
    if (kind == GraphPlotKind::FarFieldSweep) {
        if (Form_FarFieldPoint == nullptr)
            return;
        // The direction is read from the combo boxes at the click. The sweep writer takes phi
        // before theta, the reverse of FarFieldSpectrumList.
        const int phi = Form_FarFieldPoint->ComboBox_Phi->currentIndex();
        const int theta = Form_FarFieldPoint->ComboBox_Theta->currentIndex();
        std::ifstream ePhiFile;
        std::ifstream eThetaFile;
        std::ifstream poyntingFile;
        // All three files are opened before the hand-over begins, so one that cannot be opened
        // gives its own message and the viewer is not involved.
        try {
            ePhiFile = OpenResultFile(ResultFileName::Ephi);
            eThetaFile = OpenResultFile(ResultFileName::Etheta);
            poyntingFile = OpenResultFile(ResultFileName::Poynting);
        } catch (const ResultReadError&) {
            platform::ShowError(QString::fromUtf8(kCantOpenFarFieldFiles));
            return;
        }
        HandOverLeavingOut(ViewerProgram::Graph, [&](platform::BinaryWriter& out) {
            // A combo box without a selection gives -1, and the grid counts may have changed since
            // the boxes were filled; either would address a record outside the files.
            if (phi < 0 || phi >= FarFieldPhiCount() || theta < 0 || theta >= FarFieldThetaCount())
                throw PlotDataError("The chosen direction is not one of the far-field grid.");
            platform::BinaryReader ePhiIn(ePhiFile);
            platform::BinaryReader eThetaIn(eThetaFile);
            platform::BinaryReader poyntingIn(poyntingFile);
            WritePlotHeader(out, kind);
            return WriteFarFieldSweepPlot(phi, theta, ePhiIn, eThetaIn, poyntingIn, out);
        });
        return;
    }
    if (kind >= GraphPlotKind::NearFieldSweepE && kind <= GraphPlotKind::NearFieldSweepH + 4) {
        // The kinds alternate between the two fields: an even distance from NearFieldSweepE (0, 2,
        // 4) is electric, an odd one (1, 3) magnetic. The kind itself goes unchanged into the plot
        // header.
        const bool magnetic = (kind - GraphPlotKind::NearFieldSweepE) % 2 == 1;
        if (!NearFieldPoint)
            return;
        const std::array<int, 3> point = NearFieldPoint();
        std::ifstream fieldFile;
        try {
            fieldFile = OpenResultFile(magnetic ? ResultFileName::Hfield : ResultFileName::Efield);
        } catch (const ResultReadError&) {
            platform::ShowError(
                QString::fromUtf8(magnetic ? kCantOpenHFieldFiles : kCantOpenEFieldFiles));
            return;
        }
        HandOverLeavingOut(ViewerProgram::Graph, [&](platform::BinaryWriter& out) {
            const AppSettingsBlock& s = AppSettings;
            // Indexes count from 0, so a NearXCount of 5 admits 0 to 4.
            if (point[0] < 0 || point[0] >= s.NearXCount || point[1] < 0 ||
                point[1] >= s.NearYCount || point[2] < 0 || point[2] >= s.NearZCount)
                throw PlotDataError("The chosen point is not one of the near-field grid.");
            platform::BinaryReader fieldIn(fieldFile);
            WritePlotHeader(out, kind);
            return WriteNearFieldSweepPlot(point[0], point[1], point[2], *ModelWireList,
                                           *ModelConnectList, *ModelGNDConnectList,
                                           *ModelTransLineList, WorkFolderFile(""), fieldIn, out);
        });
        return;
    }
    // No spectrum was set: the viewer opens as the Tools command starts it.
    StartViewer(QString::fromUtf8(ViewerProgram::Graph));
}

// Exports the list on show, whole or as a cut. Cancelling the dialog ends it silently; the chosen
// name is remembered even if the write then fails.
void TForm_DataList::Button_ExportClick(QObject*)
{
    std::error_code error;
    bool written = false;
    try {
        const std::optional<platform::FileDialogAnswer> answer =
            platform::PromptSaveFile(SaveDialog1);
        if (!answer)
            return;
        SaveDialog1.fileName = answer->fileName;
        SaveDialog1.filterIndex = answer->filterIndex;
        // Only the near-field pattern lists offer the cut; the others set " Full".
        const bool cut = RadioGroup_Export->ItemIndex() == 1;
        written = cut ? WriteCutCsv(answer->fileName, error)
                      : GridCsvFile(platform::NativePath(answer->fileName), *StringGrid, error);
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into an error code, so it reaches the same choice of
        // message below as a failure reported by the writers.
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    if (written)
        return;
    if (platform::IsMemoryRefusal(error))
        platform::ShowMemoryRefusal("The file was not saved.");
    else
        platform::ShowError(QString::fromUtf8(kCantSaveDataListCsv));
}

// Writes the whole grid to a given path without asking. It shows the error box itself, so a caller
// needs only the result.
bool TForm_DataList::WriteListCsv(const QString& path)
{
    if (GridCsvFile(platform::NativePath(path), *StringGrid))
        return true;
    platform::ShowError(QString::fromUtf8(kCantSaveCsv));
    return false;
}

// Writes column 4 of a near-field pattern as a matrix, one line for each step of the outer
// coordinate. This needs one coordinate with a single value and list rows in which z runs fastest,
// then y, then x.
bool TForm_DataList::WriteCutCsv(const QString& path, std::error_code& error)
{
    const AppSettingsBlock& s = AppSettings;
    int lines = 0;
    int perLine = 0;
    // The first coordinate with one value decides. Counts 1, 1, 7 give one line of seven cells,
    // while 7, 1, 1 give seven lines of one cell.
    if (s.NearXCount == 1) {
        lines = s.NearYCount;
        perLine = s.NearZCount;
    } else if (s.NearYCount == 1) {
        lines = s.NearXCount;
        perLine = s.NearZCount;
    } else if (s.NearZCount == 1) {
        lines = s.NearXCount;
        perLine = s.NearYCount;
    } else {
        // With no coordinate fixed there is no plane to lay out, so the full list is written
        // instead.
        return GridCsvFile(platform::NativePath(path), *StringGrid, error);
    }
    const TListGrid& grid = *StringGrid;
    return platform::WriteFileAtomically(
        platform::NativePath(path),
        [&](platform::BinaryWriter& out) {
            static constexpr char kSeparatorLine[] = "SEP=;\r\n";
            // The size less one leaves out the terminating zero: 7 bytes are written. The line
            // announces the semicolon to spreadsheet programs that honour it.
            out.Bytes(kSeparatorLine, sizeof kSeparatorLine - 1);
            for (int i = 0; i < lines; ++i) {
                for (int k = 0; k < perLine; ++k) {
                    // Rows the grid does not hold are written as empty cells.
                    const QByteArray cell = grid.Cells(4, 2 + i * perLine + k).toLatin1();
                    if (k > 0)
                        out.U8(';');
                    out.Bytes(cell.constData(), static_cast<std::size_t>(cell.size()));
                }
                out.U8('\r');
                out.U8('\n');
            }
        },
        error);
}
