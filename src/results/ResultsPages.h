// The " Results " and " Plots " tabs of the main window: the results grid
// with the figures of merit of every frequency, and the four charts drawn
// from it.
//
// The grid has 13 columns, one fixed row (the titles) and one fixed column
// (the running number); row 1 holds the units and is an ordinary row, rows
// 2 + f the values of frequency f. The refresh reads the result files back:
// the impedance pass (columns 2 to 5 and the upper charts) while no far-field
// results exist, the far-field pass (columns 6 to 12, gain and ratio charts)
// once they do. Every chart point is parsed back from the text just written
// into its cell (CellNumber), so the charts carry the grid's rounding.
//
// Each chart series keeps its points in ascending frequency, and every point
// remembers the grid row it came from, so the option handlers that change
// which column a chart shows pair each row with its own point, also for a
// frequency list that is not in ascending order.
//
// Where a source's input resistance carries no digit (results/
// InputResolution.h), Rin, VSWR and S11 (impedance pass) and gain and
// efficiency (far-field pass) are blank and have no chart point; the
// directivity is formed from the power the far-field sphere collects. A value that is not finite is
// never written as a number: its cell stays blank.
//
// Failures: a result file that cannot be opened, or a record the files layer
// refuses, ends the pass with one error box naming the file; the rows not
// reached are blanked (a single space in the pass's columns). A cell that is
// no number stops an option handler with an error box naming the text.
#pragma once

#include "platform/Dialogs.h"
#include "widgets/Widgets.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class QCheckBox;
class QChartView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QValueAxis;
class QAbstractAxis;
class QCategoryAxis;

// The number of a grid cell as the charts take it: what FormatNumber and
// FloatToText write, in the decimal symbol in force. "INF", "inf", "nan",
// blanks and anything else that is no number raise ConversionError, whose
// message names the text.
double CellNumber(const QString& text);

// One chart series whose points are kept sorted by ascending X (a new point
// goes after the points with a smaller or equal X), each tagged with the
// grid row it belongs to. A point whose X or Y is not finite is left out (a
// Y that becomes so takes its point out).
class ChartSeries {
public:
    explicit ChartSeries(QLineSeries* series = nullptr) : series_(series) {}

    QLineSeries* Series() const { return series_; }
    void Clear();
    void Add(double x, double y, int row);
    // A fill: the series is cleared, and the points added up to Commit go to
    // the chart series at once (a point given to a series on its own lays
    // its line out again).
    void BeginFill();
    void Commit();
    int Count() const { return static_cast<int>(rows_.size()); }
    // The grid row of point i in sorted order.
    int RowOfPoint(int i) const { return rows_.at(static_cast<std::size_t>(i)); }
    // Point i (sorted order) of the series, or -1 when no point belongs to `row`.
    int PointOfRow(int row) const;
    // The Y of the point of `row`; nothing when the series holds no such point.
    void SetRowY(int row, double y);
    // The X of the point of `row`, moved to its sorted place.
    void SetRowX(int row, double x);
    double X(int i) const;
    double Y(int i) const;

private:
    QLineSeries* series_ = nullptr;
    std::vector<int> rows_;
    // The points of a fill not yet given to series_.
    std::optional<QList<QPointF>> pending_;
};

// The item of the result list window that a click on the title of a grid
// column plots.
struct ResultsTitlePlot {
    enum class List { None, InputImpedances, PowerBudget };
    List list = List::None;
    int item = -1;
};

// What a click on the title of `column` plots, by the result state: nothing
// with an incident wave, the impedance columns only while the currents are
// done and the antenna impedance is shown, the far-field columns only while
// the far field is done.
ResultsTitlePlot TitlePlotOfColumn(int column);

// The text of the box of an export file that cannot be written.
inline constexpr const char* kCsvFileOpen =
    "The CSV file cannot be saved because it is currently open. Please close the file and try "
    "saving again.";

class ResultsPages : public QObject {
    Q_OBJECT
public:
    // Builds the grid into `resultsTab` and the charts with their options
    // column into `plotsTab`.
    ResultsPages(QWidget* resultsTab, QWidget* plotsTab);

    // ---- Controls, with the main window's names ----
    TStringGrid* StringGrid_Results = nullptr;
    QGroupBox* GroupBox_Charts = nullptr;
    QChartView* Chart1 = nullptr;
    QChartView* Chart2 = nullptr;
    QChartView* Chart3 = nullptr;
    QChartView* Chart4 = nullptr;
    QLineSeries* Series1 = nullptr;
    QLineSeries* Series2 = nullptr;
    QLineSeries* Series3 = nullptr;
    QLineSeries* Series4 = nullptr;
    QLineSeries* Series5 = nullptr;
    QLineSeries* Series6 = nullptr;
    QLineSeries* Series7 = nullptr;
    QLineSeries* Series8 = nullptr;
    QCheckBox* CheckBox_Chart1 = nullptr;
    QCheckBox* CheckBox_Chart2 = nullptr;
    QCheckBox* CheckBox_Chart3 = nullptr;
    QCheckBox* CheckBox_Chart4 = nullptr;
    TRadioGroup* RadioGroup_ZinPlotType = nullptr;
    TRadioGroup* RadioGroup_RFAnalysis = nullptr;
    TRadioGroup* RadioGroup_FreqScale = nullptr;
    TRadioGroup* RadioGroup_Pattern = nullptr;
    QCheckBox* CheckBox_ThickLine = nullptr;
    QCheckBox* CheckBox_Points = nullptr;
    QCheckBox* CheckBox_Marks = nullptr;
    QLabel* Label_DrawEvery = nullptr;
    QLineEdit* Edit_DrawEvery = nullptr;
    TUpDown* UpDown_DrawEvery = nullptr;
    QCheckBox* CheckBox_XGrid = nullptr;
    QCheckBox* CheckBox_YGrid = nullptr;
    QCheckBox* CheckBox_EqualY = nullptr;
    QLabel* Label_ChartFreq = nullptr;
    // The gate of RadioGroup_ZinPlotType: its handler acts only while it is 1.
    int ZinPlotTypeTag = 1;

    // ---- The grid ----

    // The two header rows and the caption of Label_ChartFreq.
    void WriteHeaders();
    // The refresh: nothing at all while `bulkRun`; otherwise the row count,
    // the header rows and the passes the result state calls for. Without
    // currents (or with an incident wave) the value columns are blank and
    // every chart is empty.
    void Refresh(bool bulkRun);
    // The impedance pass; with `blank` (inside the refresh) columns 6 to 12
    // become a single space and the gain and ratio charts are cleared.
    void ImpedancePass(bool blank);
    void FarFieldPass();
    // While held (the holds nest), the passes leave the chart axes as they
    // are; the last release rescales every chart once when a pass asked for
    // it. A command of several steps lays the charts out once, after its
    // last refill, with the axes a refill on its own would give.
    void HoldRescale();
    void ReleaseRescale();
    // Export: asks with `dialog` (remembering the answer) and writes the grid
    // as a CSV file; on failure the box kCsvFileOpen, an existing file left
    // as it was.
    void Export(platform::FileDialogRequest& dialog);

    // The unit redisplay's part of the page: column 1 and its unit cell,
    // Label_ChartFreq and the X values of the six filled series, from
    // Frequencies in the frequency unit in force.
    void RedisplayFrequencyUnit();

    // ---- The chart options ----
    void RadioGroup_ZinPlotTypeClick();
    void RadioGroup_ZinPlotTypeEnter() { RadioGroup_ZinPlotTypeClick(); }
    void RadioGroup_RFAnalysisClick();
    void RadioGroup_FreqScaleClick();
    void RadioGroup_PatternClick();
    void CheckBox_ThickLineClick();
    void CheckBox_PointsClick();
    void CheckBox_MarksClick();
    void Edit_DrawEveryChange();
    void CheckBox_XGridClick();
    void CheckBox_YGridClick();
    void CheckBox_EqualYClick();
    // Enlarges chart `index` (1 to 4) to the whole tab or puts it back.
    void CheckBox_ChartClick(int index);
    // The hint of chart `index` for its check box: "Maximize" or "Restore Down".
    void CheckBox_ChartMouseMove(int index);
    // A press on chart `index`: its read-out is hidden.
    void ChartMouseDown(int index);
    // A press at `position` of chart `index`'s view: the read-out is hidden,
    // and a press on a shown marker shows that point's.
    void ChartPressed(int index, QPointF position);
    // A press on point `point` (sorted order) of a filled series: the read-out
    // "%g\n%g" of its X and Y becomes the chart's tooltip. Only while the
    // point markers are shown.
    void SeriesClickPointer(QLineSeries* series, int point);

    // The filled series by number (1, 2, 3, 5, 7, 8).
    ChartSeries& Filled(int number);
    // Chart `index` and its axes: a rescale held back while the charts could
    // not be seen is done first.
    QChartView* Chart(int index);
    // The read-out shown by chart `index` ("" when none).
    QString ChartReadOut(int index) const;
    // The value marks drawn every n-th point.
    int MarksEvery() const { return marksEvery_; }
    // The axes of chart `index`: left, right and bottom (the one its series
    // are drawn against), and the axis that draws the frequency labels and
    // grid lines (the bottom axis itself on the linear scale).
    QAbstractAxis* BottomAxis(int index);
    QValueAxis* BottomLabelAxis(int index);
    QValueAxis* LeftAxis(int index);
    QValueAxis* RightAxis(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildGrid(QWidget* tab);
    // Widens each grid column to its widest cell (never narrows one).
    void FitColumnsToCells();
    void BuildCharts(QWidget* tab);
    void BuildOptions(QWidget* box);
    void PlaceCharts();
    void ApplySeriesLook(ChartSeries& series);
    void Rescale(int index);
    // Rescales the four charts; while a chain holds rescales, or while the
    // charts cannot be seen (another page, a hidden window), only marks the
    // rescale as due: laying the axes out measures every label.
    void RescaleAll();
    // Does a rescale that is due, unless a chain holds it.
    void RescaleIfDue();
    void SetBottomAxis(int index, bool logarithmic);
    // Updates the Y values of `series` from `column`, row by row.
    void RereadColumn(ChartSeries& series, int column);
    // Columns 0 and 1 of frequency row f.
    void WriteFrequencyCells(int f);
    // A single space in `first` to `last` of the rows from `from` on.
    void BlankRows(int from, int first, int last);
    // The number text of `value` in a cell, to the digits its error
    // `error` (in its units; 0 where none is known) leaves it
    // (NumberWithin); a value that is not finite leaves the cell blank and
    // returns false (no chart point is read there).
    bool SetNumberCell(int column, int row, double value, double error = 0.0);
    // The same for a figure that keeps its leading digit (FigureWithin).
    bool SetFigureCell(int column, int row, double value, double error);
    // The ratio in dB, "INF" where it is infinite, blank where there is none
    // (or its decibels are not finite), to the digits its relative error
    // `error` leaves it; true where a number or "INF" stands.
    bool SetRatioCell(int column, int row, std::optional<double> ratio, double error = 0.0);
    int FrequencyRows() const;

    struct ChartParts {
        QChartView* view = nullptr;
        QCheckBox* box = nullptr;
        // Why a chart of a run draws nothing (every ratio left out).
        QLabel* empty = nullptr;
        QCategoryAxis* left = nullptr;
        QCategoryAxis* right = nullptr;
        // The axis the series are drawn against; on the log scale a hidden
        // logarithmic axis, whose values `bottomLabels` labels.
        QAbstractAxis* bottom = nullptr;
        QCategoryAxis* bottomLabels = nullptr;
        std::vector<QLineSeries*> series;
        QString readOut;
        bool enlarged = false;
    };
    ChartParts charts_[4];
    // The plot area width each chart's frequency labels were last fitted to.
    double fittedWidth_[4] = {};
    ChartSeries filled_[6];
    int marksEvery_ = 3;
    int rescaleHolds_ = 0;
    bool rescalePending_ = false;
    // The widths of the cell texts measured, in the font they were measured
    // in: most cells of a refill hold the texts they held before.
    // A standard map, not a QHash: Qt 6.4's QHash inserts in a noexcept
    // function, so a failed allocation there would end the program instead
    // of failing the command.
    struct TextHash {
        std::size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };
    std::unordered_map<QString, int, TextHash> textWidths_;
    QFont widthsFont_;
};
