// File commands of the plot window: Open, Save As, Export, Print and Copy Plot.
#include "viewers/graph/TForm_Plot.h"

#include "files/FileTag.h"
#include "files/PlotRecords.h"
#include "model/Helpers.h"
#include "platform/BinaryIO.h"
#include "platform/MemoryReserve.h"
#include "platform/Printing.h"
#include "viewers/common/ViewerWindow.h"
#include "viewers/graph/PlotState.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>

#include <fstream>
#include <new>
#include <system_error>

namespace {

constexpr char kProgramCaption[] = "VO-DA Dorov";
constexpr char kCantOpen[] = "Can't open file";
constexpr char kCantSave[] = "Can't save file";
constexpr char kCsvError[] = "The CSV file cannot be saved because it is currently open. "
                             "Please close the file and try saving again.";

void ShowFileError(const char* text) { ShowErrorBox(QString::fromLatin1(text)); }

}  // namespace

void TForm_Plot::Open1Click()
{
    if (PlotLoaded == 1 && PlotSaved == 0) {
        const platform::MessageResult answer = platform::MessageDlg(
            PlotName + QStringLiteral(" has not been saved. Save it?"),
            platform::MessageKind::Confirmation, platform::MessageButtons::YesNoCancel);
        if (answer == platform::MessageResult::Yes) {
            // The unsaved plot is not given up: an Open goes on only once
            // it has been written.
            if (!SaveAs1Click())
                return;
        } else if (answer != platform::MessageResult::No) {
            return;
        }
    }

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
        SetPlotMenus(PlotMenuGroup::NoData);
        setWindowTitle(QString::fromLatin1(kProgramCaption));
        ShowErrorBox(WithReason(QString::fromLatin1(kCantOpen),
                                QString::fromStdString(PlotRefusalReason(e))));
        platform::RenewMemoryReserve();  // after a refusal: the next one finds a reserve
        return;
    }
    const QFileInfo info(chosen->fileName);
    PlotName = info.completeBaseName();
    PlotLastFolder = QDir::toNativeSeparators(info.absolutePath());
    ShowCaption();
    PlotLoaded = 1;
}

bool TForm_Plot::SaveAs1Click()
{
    SaveDialog1.fileName = PlotName;
    // Whatever extension was typed, the plot is written as <stem>.plt.
    PlotSaveAs saved;
    try {
        saved = SavePlotAs(SaveDialog1, "plt", [this](platform::BinaryWriter& out) {
            WritePlotHeader(out, PlotKind);
            WritePlotBody(out);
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
    PlotLastFolder = saved.folder;
    if (saved.outcome != PlotSaveAs::Outcome::Written) {
        PlotSaved = 0;
        if (saved.outcome == PlotSaveAs::Outcome::Refused)
            SaveRefused();
        else
            ShowFileError(kCantSave);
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
        ExportPoints(chosen->fileName);
    } catch (const std::bad_alloc&) {
        SaveRefused();
    }
}

void TForm_Plot::ExportPoints(const QString& fileName)
{
    // The points as drawn: Series1 only, in ascending x, under the captions
    // of their axes (with their units).
    const auto header = [this](ChartAxis axis, const char* none) {
        QString caption = Chart1->AxisTitle(axis).trimmed();
        caption.replace(QLatin1Char(';'), QLatin1Char(','));
        return caption.isEmpty() ? QByteArray(none) : caption.toUtf8();
    };
    QByteArray text("SEP=;\r\n" + header(ChartAxis::Bottom, "Horizontal Axis") + ';' +
                    header(ChartAxis::Left, "Vertical Axis") + "\r\n");
    for (int i = 0; i < Series1->Count(); ++i) {
        text += FloatToText(Series1->XValue(i)).toLatin1();
        text += ';';
        text += FloatToText(Series1->YValue(i)).toLatin1();
        text += "\r\n";
    }
    bool written = false;
    std::error_code error;
    try {
        written = platform::WriteFileAtomically(
            platform::NativePath(fileName),
            [&text](platform::BinaryWriter& out) { out.Bytes(text.constData(), text.size()); },
            error);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        written = false;
    }
    if (platform::IsMemoryRefusal(error))
        throw std::bad_alloc();
    if (!written)
        ShowFileError(kCsvError);
}

QImage TForm_Plot::ClientPicture()
{
    // The chart fills the client area; it is drawn afresh into the image.
    return Chart1->grab().toImage();
}

void TForm_Plot::Print1Click()
{
    raise();
    activateWindow();
    // The chart with its title, as the window shows it.
    platform::PrintWindowPicture(ClientPicture());
}

void TForm_Plot::CopyPlot1Click() { QGuiApplication::clipboard()->setImage(ClientPicture()); }
