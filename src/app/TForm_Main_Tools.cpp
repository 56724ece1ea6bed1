// The Tools menu's viewer and calculator commands and the Help menu.
//
// None of them changes the model, the settings or the results. A viewer or
// the user guide that is missing or cannot be opened is named in an error
// box; the links and the calculator report nothing.
#include "app/TForm_Main.h"

#include "app/TForm_About.h"
#include "app/WorkspaceCommon.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The knowledge base and the support address (the home and release notes
// pages are the About box's).
constexpr const char* kKnowledgeBasePage = "https://www.velmor.example/kb/";
constexpr const char* kSupportMail = "mailto:support@velmor.example";
// The user guide, looked for in the work folder and then in the program's
// own folder, where the build puts it.
constexpr const char* kUserGuide = "VELMOR User Guide.pdf";

// Desktop calculators, in the order they are looked for.
constexpr const char* kCalculators[] = {"gnome-calculator", "kcalc",         "galculator",
                                        "mate-calc",        "qalculate-gtk", "xcalc"};

// The folders of the program search path that may hold a calculator: only
// absolute folders, and never the current or the work folder, so a program
// placed beside the project files is never started.
QStringList CalculatorSearchFolders()
{
    const QString work = QFileInfo(QFile::decodeName(AppSettings.WorkFolder)).canonicalFilePath();
    const QString current = QFileInfo(QDir::currentPath()).canonicalFilePath();
    QStringList folders;
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& entry : path.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(entry))
            continue;
        const QString canonical = QFileInfo(entry).canonicalFilePath();
        if (canonical.isEmpty() || canonical == work || canonical == current)
            continue;
        folders << canonical;
    }
    return folders;
}

}  // namespace

// ---- Viewers ----

void TForm_Main::Tools_Chart3dExecute(QObject*)
{
    WipeSelectionBox(*this);
    StartViewer(QString::fromUtf8(ViewerProgram::Lobes));
}

void TForm_Main::Tools_PolarChartExecute(QObject*)
{
    WipeSelectionBox(*this);
    StartViewer(QString::fromUtf8(ViewerProgram::Radial));
}

void TForm_Main::Tools_RectangularChartExecute(QObject*)
{
    WipeSelectionBox(*this);
    StartViewer(QString::fromUtf8(ViewerProgram::Graph));
}

void TForm_Main::Tools_SmithChartExecute(QObject*)
{
    WipeSelectionBox(*this);
    StartViewer(QString::fromUtf8(ViewerProgram::ImpChart));
}

// ---- Calculator ----

void TForm_Main::Tools_CalculatorExecute(QObject*)
{
    const QStringList folders = CalculatorSearchFolders();
    QStringList names;
    for (const char* name : kCalculators) {
        names << QString::fromUtf8(name);
        if (folders.isEmpty())
            continue;
        const QString program = QStandardPaths::findExecutable(names.back(), folders);
        if (program.isEmpty())
            continue;
        if (!platform::StartProgram(program, {}, QString()))
            platform::ShowError(
                QStringLiteral("The calculator \"%1\" could not be started.").arg(program));
        return;
    }
    platform::ShowError(QStringLiteral("No desktop calculator is installed (looked for %1).")
                            .arg(names.join(QStringLiteral(", "))));
}

// ---- Help ----

void TForm_Main::Help_UsersGuideExecute(QObject*)
{
    const QDir work(QFile::decodeName(AppSettings.WorkFolder));
    QString guide = work.filePath(QString::fromUtf8(kUserGuide));
    const QString installed =
        QDir(platform::ExecutableFolder()).filePath(QString::fromUtf8(kUserGuide));
    if (!QFileInfo::exists(guide) && QFileInfo::exists(installed))
        guide = installed;
    if (!QFileInfo::exists(guide))
        platform::ShowError(QStringLiteral("The user guide \"%1\" is not installed.").arg(guide));
    else if (!platform::OpenDocument(guide))
        platform::ShowError(
            QStringLiteral("The user guide \"%1\" could not be opened.").arg(guide));
}

void TForm_Main::Help_URLExecute(QObject*) { platform::OpenDocument(HomePage()); }

void TForm_Main::Help_KBExecute(QObject*)
{
    platform::OpenDocument(QString::fromUtf8(kKnowledgeBasePage));
}

void TForm_Main::Help_EmailExecute(QObject*)
{
    platform::OpenDocument(QString::fromUtf8(kSupportMail));
}

void TForm_Main::Help_CheckUpdatesExecute(QObject*) { platform::OpenDocument(ReleaseNotesPage()); }

void TForm_Main::Help_AboutExecute(QObject*)
{
    WipeSelectionBox(*this);
    if (Form_About != nullptr)
        Form_About->ShowAboutCommand();
}
