// File commands of the plot window: Open, Save As, Export, Print and Copy
// Plot.
#include "viewers/radial/TForm_Plot.h"

#include "files/FileTag.h"
#include "files/GainLeftOut.h"
#include "files/PlotRecords.h"
#include "platform/BinaryIO.h"
#include "platform/MemoryReserve.h"
#include "platform/Printing.h"
#include "viewers/common/ViewerWindow.h"
#include "viewers/radial/PatternExport.h"
#include "viewers/radial/PlotPicture.h"
#include "viewers/radial/PlotValues.h"
#include "viewers/radial/RadialState.h"
#include "widgets/Widgets.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <new>
#include <system_error>

namespace {

constexpr char kProgramCaption[] = "DA-Virez";

void ShowFileError(const QString& text) { ShowErrorBox(text); }

QString OpenFileError(const char* form)
{
    return QStringLiteral("The %1 file cannot be saved because it is currently open. "
                          "Please close the file and try saving again.")
        .arg(QString::fromLatin1(form));
}

// False when the file could not be written; a refused allocation leaves as
// std::bad_alloc (the old file kept), for Export's box.
bool WriteText(const QString& path, const QByteArray& text)
{
    std::error_code error;
    bool written = false;
    try {
        written = platform::WriteFileAtomically(
            platform::NativePath(path),
            [&text](platform::BinaryWriter& out) {
                out.Bytes(text.constData(), static_cast<std::size_t>(text.size()));
            },
            error);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
    if (platform::IsMemoryRefusal(error))
        throw std::bad_alloc();
    return written;
}

// Writes 0 for every exported figure below the noise share of the largest
// one (in magnitude): the rounding left in a level of 0 dB is no value.
void ZeroNoise(std::initializer_list<std::vector<double>*> columns)
{
    double largest = 0.0;
    for (const std::vector<double>* column : columns)
        for (const double v : *column)
            largest = std::max(largest, std::fabs(v));
    for (std::vector<double>* column : columns)
        for (double& v : *column)
            if (std::fabs(v) < kNoiseShare * largest)
                v = 0.0;
}

// The levels of a slice in dB below the outer ring, as drawn.
ExportSlice LevelsOf(const std::vector<double>& values, const std::vector<double>& angles,
                     std::uint16_t count)
{
    ExportSlice s;
    const std::size_t n = std::min<std::size_t>({count, values.size(), angles.size()});
    s.anglesRadians.assign(angles.begin(), angles.begin() + static_cast<std::ptrdiff_t>(n));
    s.levels.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        s.levels.push_back((values[i] - 1.0) * DBDepth);
    ZeroNoise({&s.levels});
    return s;
}

const QString kResampleError = QStringLiteral(
    "The slices cannot be exported: each needs at least 2 samples covering a full turn.");

}  // namespace

void TForm_Plot::Open1Click()
{
    if (PlotLoaded == 1 && PlotSaved == 0) {
        const platform::MessageResult answer = platform::MessageDlg(
            PlotName + QStringLiteral(" has not been saved. Save it?"),
            platform::MessageKind::Confirmation, platform::MessageButtons::YesNoCancel);
        if (answer == platform::MessageResult::Yes) {
            // The unsaved plot is not given up: the Open goes on only once it
            // has been written.
            if (!SaveAs1Click())
                return;
        } else if (answer != platform::MessageResult::No) {
            return;
        }
    }

    OpenDialog1.initialDir = LastFolder;
    const std::optional<platform::FileDialogAnswer> chosen = platform::PromptOpenFile(OpenDialog1);
    if (!chosen)
        return;
    OpenDialog1.fileName = chosen->fileName;
    OpenDialog1.filterIndex = chosen->filterIndex;

    try {
        std::ifstream file(platform::NativePath(chosen->fileName), std::ios::binary);
        if (!file)
            throw PlotRecordError("The plot file cannot be opened.");
        platform::BinaryReader reader(file);
        LoadPlotData(reader);
    } catch (const std::exception& e) {
        // A file is taken over only when all of it was read, so a plot shown
        // before stays, with its name and the commands that can keep it.
        if (PlotLoaded != 1) {
            SetPlotMenus(0);
            setWindowTitle(QString::fromLatin1(kProgramCaption));
        }
        ShowFileError(WithReason(QStringLiteral("Can't open file"),
                                 QString::fromStdString(PlotRefusalReason(e))));
        platform::RenewMemoryReserve();  // after a refusal: the next one finds a reserve
        return;
    }
    const QFileInfo info(chosen->fileName);
    PlotName = info.completeBaseName();
    LastFolder = QDir::toNativeSeparators(info.absolutePath());
    ShowCaption();
    PlotLoaded = 1;
    SetPlotMenus(1);
    PaintBox1Paint();
}

bool TForm_Plot::SaveAs1Click()
{
    SaveDialog1.fileName = PlotName;
    SaveDialog1.initialDir = LastFolder;
    // Whatever extension was typed, the plot is written as <name>.plr.
    PlotSaveAs saved;
    try {
        saved = SavePlotAs(SaveDialog1, "plr", [](platform::BinaryWriter& out) {
            WritePlotHeader(out, PlotKind);
            if (PlotKind == 0 || PlotKind == 1)
                WriteSliceData(out, Slices);
            else if (PlotKind == 2 || PlotKind == 3)
                WriteTwoSliceData(out, Slices);
        });
    } catch (const std::bad_alloc&) {
        // Refused around the write (the dialog's names): no event guard is
        // above this command, so the refusal is said here.
        SaveRefused();
        return false;
    }
    if (saved.outcome == PlotSaveAs::Outcome::Cancelled)
        return false;
    PlotName = saved.stem;
    LastFolder = saved.folder;
    if (saved.outcome != PlotSaveAs::Outcome::Written) {
        PlotSaved = 0;
        if (saved.outcome == PlotSaveAs::Outcome::Refused)
            SaveRefused();
        else
            ShowFileError(QStringLiteral("Can't save file"));
        return false;
    }
    ShowCaption();
    PlotSaved = 1;
    return true;
}

void TForm_Plot::Export1Click()
{
    // A refused allocation, in the dialog, the text or the file, is said
    // here with what was not done (the command guard above would say only
    // "Not enough memory."). The old file stays.
    try {
        const std::optional<platform::FileDialogAnswer> chosen =
            platform::PromptSaveFile(SaveDialog2);
        if (!chosen)
            return;
        SaveDialog2.fileName = chosen->fileName;
        SaveDialog2.filterIndex = chosen->filterIndex;
        switch (chosen->filterIndex) {
        case 1:
            ExportAnt(chosen->fileName);
            break;
        case 2:
        case 3:
            ExportCsv(chosen->fileName);
            break;
        case 4:
            ExportMsi(chosen->fileName);
            break;
        default:
            // "All Files" names no form: nothing is written.
            break;
        }
    } catch (const std::bad_alloc&) {
        SaveRefused();
    }
}

void TForm_Plot::ExportCsv(const QString& path)
{
    // Every slice in the quantity's units, from the outer ring's value.
    const PolarChart& chart = PlotChart;
    const bool decibels = IsDecibelQuantity(PlotView);
    const auto slice = [&](const QString& name, const std::vector<double>& values,
                           const std::vector<double>& angles, std::uint16_t count) {
        CsvSlice out;
        out.name = name;
        const std::size_t n = std::min<std::size_t>({count, values.size(), angles.size()});
        out.anglesRadians.assign(angles.begin(), angles.begin() + static_cast<std::ptrdiff_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            const double v = values[i];
            if (decibels)
                out.values.push_back(chart.ScaleMax + (v - 1.0) * DBDepth);
            else
                // Values are normalised only by a positive outer-ring value.
                out.values.push_back(chart.ScaleMax > 0.0 ? chart.ScaleMax * v : v);
        }
        return out;
    };
    std::vector<CsvSlice> slices;
    if (PlotKind == 2 || PlotKind == 3) {
        slices.push_back(slice(QString::fromStdString(SliceKey(1) + " deg"), chart.Values1,
                               chart.Angles1, chart.Count1));
        slices.push_back(slice(QString::fromStdString(SliceKey(2) + " deg"), chart.Values2,
                               chart.Angles2, chart.Count2));
    } else {
        slices.push_back(slice(QString(), chart.Values1, chart.Angles1, chart.Count1));
    }
    if (slices.size() == 2)
        ZeroNoise({&slices[0].values, &slices[1].values});
    else
        ZeroNoise({&slices[0].values});
    if (!WriteText(path, CsvExportText(slices, UnitText)))
        ShowFileError(OpenFileError("CSV/TXT"));
}

void TForm_Plot::ExportAnt(const QString& path)
{
    SelectQuantity(6);
    const PolarChart& chart = PlotChart;
    const ExportSlice slice1 = LevelsOf(chart.Values1, chart.Angles1, chart.Count1);
    const bool two = PlotKind == 2 || PlotKind == 3;
    const ExportSlice slice2 = LevelsOf(chart.Values2, chart.Angles2, chart.Count2);
    const std::optional<QByteArray> text =
        AntExportText(slice1, chart.MaxIndex, two ? &slice2 : nullptr);
    if (!text) {
        ShowFileError(kResampleError);
        return;
    }
    if (!WriteText(path, *text))
        ShowFileError(OpenFileError("ANT"));
}

void TForm_Plot::ExportMsi(const QString& path)
{
    SelectQuantity(6);
    // Checked before anything is written: an existing file stays as it is.
    if (PlotKind != 2 && PlotKind != 3) {
        ShowFileError(QStringLiteral("To export an MSI file, please plot two slices\u2014one "
                                     "horizontal and one vertical."));
        return;
    }
    // The file's header states the gain: a plot without one exports none.
    if (GainLeftOut(Slices.InputPower)) {
        ShowFileError(QString::fromLatin1(kGainLeftOutReason));
        return;
    }
    const PolarChart& chart = PlotChart;
    MsiHeader header;
    header.name = PlotName;
    header.frequencyHz = Slices.PlotFrequency;
    header.gainDbi = 10.0 * std::log10(SphereArea * Slices.PeakDensity / Slices.InputPower);
    const std::optional<QByteArray> text =
        MsiExportText(header, LevelsOf(chart.Values1, chart.Angles1, chart.Count1),
                      LevelsOf(chart.Values2, chart.Angles2, chart.Count2));
    if (!text) {
        ShowFileError(kResampleError);
        return;
    }
    if (!WriteText(path, *text))
        ShowFileError(OpenFileError("MSI"));
}

QImage TForm_Plot::PlotImage() { return picture_->Image(); }

QImage TForm_Plot::ClientPicture()
{
    picture_->Image();  // ends the drawing into the picture
    return centralWidget()->grab().toImage();
}

void TForm_Plot::Print1Click()
{
    // The chart under its title (frequency and cut), as the window shows
    // them.
    platform::PrintWindowPicture(ClientPicture());
}

void TForm_Plot::CopyPlot1Click() { QGuiApplication::clipboard()->setImage(ClientPicture()); }
