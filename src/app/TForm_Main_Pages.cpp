// The six pages of the main window and their controls as the window starts:
// captions, items, default texts, visibility and enabled states.
#include "app/TForm_Main.h"

#include "calculators/CalculatorPages.h"
#include "results/DoorFigures.h"
#include "results/ResultsPages.h"
#include "settings/AppSettings.h"
#include "setup/SetupPage.h"
#include "widgets/FormBuilders.h"
#include "widgets/NotesPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

// Creates the tab sheets of the main window, has page objects fill most of them and copies the
// addresses of their controls into the window's own members. BuildPages drives the work in a fixed
// order: BuildTunerPage asks the finished Setup object for its power links, and BuildFeederPage
// reads the Calculators object that BuildTunerPage made. Data comes back through callbacks that
// capture the window and look up its members when called, so a callback may name a control that a
// later step creates. ResultsGridRefresh ties the calculators to the results grid and is assigned
// last. BuildFileDialogs stands apart and fills in the settings of the file dialogs.
void TForm_Main::BuildPages()
{
    PageControl_Main = new TPageControl(this);
    PageControl_Main->setObjectName(QStringLiteral("PageControl_Main"));
    setCentralWidget(PageControl_Main);

    // The sheet is taken as a reference to the pointer, so the call sets the window's member
    // itself. Tabs appear in the order of the calls below.
    auto page = [this](QWidget*& sheet, const char* name, const char* caption) {
        sheet = new QWidget(PageControl_Main);
        sheet->setObjectName(QString::fromUtf8(name));
        PageControl_Main->addTab(sheet, QString::fromUtf8(caption));
    };
    page(TabSheet_Configure, "TabSheet_Configure", " Setup ");
    page(TabSheet_WorkSpace, "TabSheet_WorkSpace", " Workspace ");
    page(TabSheet_Tuner, "TabSheet_Tuner", " Tuner ");
    page(TabSheet_FeedLine, "TabSheet_FeedLine", " Feeder ");
    page(TabSheet_Results, "TabSheet_Results", " Results ");
    page(TabSheet_Plots, "TabSheet_Plots", " Plots ");

    // Keep this order. The tuner step dereferences Setup and the feeder step dereferences
    // Calculators, so moving either one forward would use a pointer that is not set yet.
    BuildSetupPage();
    BuildWorkspacePage();
    BuildTunerPage();
    BuildFeederPage();
    BuildResultsPages();

    // The window opens on the second tab, although Setup is the first one added.
    PageControl_Main->setCurrentWidget(TabSheet_WorkSpace);

    StatusBar = new TStatusBar({350, 350, 250, 250}, this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
}

// Gathers the callbacks through which the setup page acts on the window, builds the page with
// them, and then watches the notes for changes. The page itself holds no knowledge of the tabs,
// menus or calculators it affects.
void TForm_Main::BuildSetupPage()
{
    SetupPageHost host;
    host.showSetupPage = [this] { PageControl_Main->setCurrentWidget(TabSheet_Configure); };
    host.showWorkspacePage = [this] { PageControl_Main->setCurrentWidget(TabSheet_WorkSpace); };
    // One flag shows or hides the start and end items of both grounds together, so the four never
    // disagree.
    host.showGroundItems = [this](bool shown) {
        for (QAction* item : {StartToGND1, EndToGND1, StartToGND2, EndToGND2})
            item->setVisible(shown);
    };
    host.writeUndoSnapshot = [this] { WriteUndoSnapshot(); };
    host.enableUndo = [this] { EnableUndo(); };
    host.updateResultsState = [this](std::uint32_t code) { UpdateResultsState(code); };
    host.listResultsAgain = [this] { ListResultsAgain(); };
    // Gives both calculators the same frequency list. Clearing drops the earlier choice, so the
    // first item becomes current; with an empty list no item is current. Both combo boxes must
    // exist by the time this runs, and they are set in the tuner and feeder steps.
    host.frequenciesChanged = [this](const QStringList& items, QObject* sender) {
        for (QComboBox* combo : {ComboBox_TunerFreq, ComboBox_LineFreq}) {
            combo->clear();
            combo->addItems(items);
            combo->setCurrentIndex(0);
        }
        // The change handlers are called directly once both lists are filled, so neither runs from
        // here while the other box still holds the old items. The original sender is passed on.
        ComboBox_TunerFreqChange(sender);
        ComboBox_LineFreqChange(sender);
    };
    host.showIncidentWavePreview = [this](const std::array<int, 3>& positions,
                                          const std::array<QString, 3>& texts) {
        ShowIncidentWavePreview(positions, texts);
    };
    // The host is moved into the page, so every callback has to be set above this line and the
    // local must not be used below it.
    Setup = new SetupPage(TabSheet_Configure, std::move(host), OpenDialog2, SaveDialog2);
    MemoSide = Setup->MemoSide;
    // A change of the notes' text is the user's unless the program writes
    // them (ProgramNotesWrite); the user's marks the project, so that it is
    // saved or the save question asked before it is discarded, as long as
    // the notes differ from the saved text. The program's own lines in an
    // unmarked project are no change: the saved text takes them.
    connect(MemoSide, &QPlainTextEdit::textChanged, this, [this] {
        // A reference, so the assignments below change the project's mark in the settings and not
        // a copy.
        std::uint8_t& mark = AppSettings.ProjectModified;
        // While the program writes, the user branch is skipped altogether. If the project is
        // already marked, the saved text stays as it was, so a program write cannot hide changes
        // that are still unsaved.
        if (programNotesWrites_ != 0) {
            if (mark == 0)
                MarkProjectSaved();
            return;
        }
        // The lengths are compared first, so the lines are fetched and compared only when the
        // lengths agree. This runs on every change of the text.
        const bool saved = notespanel::JoinedLength(*MemoSide) == savedNotesLength_ &&
                           notespanel::Lines(*MemoSide) == savedNotes_;
        // Only the notes' own mark is set and cleared here. Typing a letter turns 0 into
        // kNotesOnlyMark, and deleting it again returns the mark to 0. Any other nonzero mark is
        // left alone, so undoing a change of the notes cannot clear a mark that something else has
        // set.
        if (!saved && mark == 0)
            mark = kNotesOnlyMark;
        else if (saved && mark == kNotesOnlyMark)
            mark = 0;
    });
}

// Lays out the page as two columns: the drawing panel on the left, and on the right the 3D view
// above the segment tool bar. The panel and the tool bar both start hidden, so the view has the
// page to itself at first.
void TForm_Main::BuildWorkspacePage()
{
    auto* pageLayout = new QHBoxLayout(TabSheet_WorkSpace);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    // The drawing panel, hidden until the View menu shows it.
    // The panel scrolls when its buttons are taller than the page.
    Category_Draw = new TCategoryPanelGroup(TabSheet_WorkSpace, true);
    Category_Draw->setObjectName(QStringLiteral("Category_Draw"));
    // Adds one collapsible category with a button for each action. The actions must exist before
    // this runs, since their text, tool tip and name are read here.
    auto category = [this](const char* name, const char* caption,
                           std::initializer_list<QAction*> actions, bool collapsed) {
        TCategoryPanel* panel =
            Category_Draw->AddPanel(QString::fromUtf8(name), QString::fromUtf8(caption));
        auto* layout = new QVBoxLayout(panel->Content());
        layout->setContentsMargins(2, 2, 2, 2);
        for (QAction* action : actions) {
            // The caption is copied once, so a later change of the action's text does not reach
            // the button.
            auto* button = new QPushButton(action->text(), panel->Content());
            button->setObjectName(QStringLiteral("Category_") + action->objectName());
            button->setToolTip(action->toolTip());
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            layout->addWidget(button);
            // The click goes through the action, so the button and a menu item of the same action
            // run the same command. With the action as the context object, the connection ends
            // when the action is destroyed.
            connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
        }
        panel->SetCollapsed(collapsed);
    };
    // This category has an empty action list, so it gets a heading without buttons and starts
    // collapsed.
    category("CategoryPanel_Draw", "Draw", {}, true);
    category("CategoryPanel_Wire", "Wire",
             {Draw_Line, Draw_Arc, Draw_Circle, Draw_Helix, Draw_Quadratic, Draw_Archspiral,
              Draw_Logspiral},
             false);
    category("CategoryPanel_Surface", "Wire Grid | Solid Surface",
             {Draw_Patch, Draw_Plate, Draw_Disc, Draw_FlatRing, Draw_Cone, Draw_TruncCone,
              Draw_Cylinder, Draw_Sphere, Draw_Paraboloid},
             false);
    category("CategoryPanel_Tapered", "Tapered Wire",
             {Draw_TaperLine, Draw_TaperArc, Draw_TaperCircle, Draw_TaperHelix, Draw_TaperQuadratic,
              Draw_TaperArchSpiral, Draw_TaperLogSpiral},
             false);
    // Wide enough for the longest caption beside the scroll bar.
    int panelWidth = 150;
    // The width starts at 150 and only grows. With a scroll bar of 16, a panel that wants 120
    // needs 136 and leaves it at 150, while one that wants 170 raises it to 186.
    for (int i = 0; i < Category_Draw->PanelCount(); ++i)
        panelWidth = std::max(panelWidth, Category_Draw->Panel(i)->sizeHint().width() +
                                              style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    Category_Draw->setFixedWidth(panelWidth);
    Category_Draw->setVisible(false);
    pageLayout->addWidget(Category_Draw);

    auto* right = new QVBoxLayout();
    // The stretch of 1 gives this column all the width that the fixed drawing panel does not use.
    pageLayout->addLayout(right, 1);

    PaintBox3D = new TPaintBox(TabSheet_WorkSpace);
    PaintBox3D->setObjectName(QStringLiteral("PaintBox3D"));
    // With this policy a right click emits customContextMenuRequested, and the widget opens no
    // menu of its own.
    PaintBox3D->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(PaintBox3D, 1);

    // The segment tool bar of the selected wire.
    GroupBox_WToolBar = new QGroupBox(TabSheet_WorkSpace);
    GroupBox_WToolBar->setObjectName(QStringLiteral("GroupBox_WToolBar"));
    auto* barLayout = new QHBoxLayout(GroupBox_WToolBar);
    WTrackBar = new QSlider(Qt::Horizontal, GroupBox_WToolBar);
    WTrackBar->setObjectName(QStringLiteral("WTrackBar"));
    // With both ends at 0 the slider has a single position and cannot be moved until a range is
    // set.
    WTrackBar->setRange(0, 0);
    barLayout->addWidget(WTrackBar, 1);

    WToolBar = new QWidget(GroupBox_WToolBar);
    WToolBar->setObjectName(QStringLiteral("WToolBar"));
    auto* tools = new QHBoxLayout(WToolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    auto separator = [this, tools](const char* name) {
        auto* line = new QFrame(WToolBar);
        line->setObjectName(QString::fromUtf8(name));
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        tools->addWidget(line);
        return line;
    };
    auto button = [this, tools](const char* name, const char* hint, const char* text) {
        auto* b = new QToolButton(WToolBar);
        b->setObjectName(QString::fromUtf8(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(text));
        b->setAutoRaise(true);
        tools->addWidget(b);
        return b;
    };
    ToolButton_0 = button("ToolButton_0", "50%", "50%");
    separator("ToolButtonSep0");
    ToolButton_1 = button("ToolButton_1", "Add Source", "Source");
    separator("ToolButtonSep1");
    ToolButton_2 = button("ToolButton_2", "Add Load", "Load");
    // The one separator kept in a member, so that code can reach it directly; the others can be
    // found by object name.
    ToolButtonSep3 = separator("ToolButtonSep3");
    ToolButton_TL = button("ToolButton_TL", "Transmission Lines", "TL");
    separator("ToolButtonSep4");
    ToolButton_3 = button("ToolButton_3", "Delete", "Delete");
    separator("ToolButtonSep5");
    ToolButton_4 = button("ToolButton_4", "Modify", "Modify");
    separator("ToolButtonSep6");
    ToolButton_Exit = button("ToolButton_Exit", "Exit", "Exit");
    barLayout->addWidget(WToolBar);

    Panel1 = new QFrame(GroupBox_WToolBar);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(2, 2, 2, 2);
    Panel_Segments = MakeLabel(Panel1, "Panel_Segments",
                               QStringLiteral("Segment: 1000 of 1000     Position: 99.99%"));
    // The status text takes a slot of its widest form (65535 segments, a
    // position of four significant digits after leading zeros), so the
    // slider and the buttons keep their places as the text changes.
    Panel_Segments->setFixedWidth(Panel_Segments->fontMetrics().horizontalAdvance(
        QStringLiteral("Segment: 88888 of 88888     Position: 0.008888%")));
    statusLayout->addWidget(Panel_Segments);
    barLayout->addWidget(Panel1);

    GroupBox_WToolBar->setVisible(false);
    right->addWidget(GroupBox_WToolBar);
}

namespace {

// A holder for the controls of `sheet` that scrolls inside it, so that the
// page sets no minimum size on the main window.
QWidget* ScrollingHolder(QWidget* sheet)
{
    // The sheet must not have a layout yet, because a widget takes only one.
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(sheet);
    area->setFrameShape(QFrame::NoFrame);
    // Lets the holder grow with the page. When the page is smaller than the holder's minimum size,
    // scroll bars appear.
    area->setWidgetResizable(true);
    auto* holder = new QWidget(area);
    area->setWidget(holder);
    layout->addWidget(area);
    return holder;
}

}  // namespace

// Creates the calculators for the tuner and feeder pages together, links them to the setup page
// and the results, and copies the tuner controls into the window's members.
void TForm_Main::BuildTunerPage()
{
    // The calculators build both pages, each scrolling inside its sheet; the
    // window's members point into them.
    Calculators = new CalculatorPages(ScrollingHolder(TabSheet_Tuner),
                                      ScrollingHolder(TabSheet_FeedLine), this);
    CalculatorPages& c = *Calculators;
    const SetupPage::PowerControls power = Setup->PowerLinks();
    c.SetSetupLinks({power.refImpedance, power.setInputPower, power.inputPower, [this] {
                         // ResultsGridRefresh is assigned in BuildResultsPages, after this step,
                         // so a call that comes earlier finds it empty and does nothing.
                         if (!ResultsGridRefresh)
                             return;
                         ResultsGridRefresh();
                         if (AppSettings.FarFieldDone != 0)
                             ResultsGridRefresh();
                     }});
    // The pages take the antenna's figures as the results grid shows them.
    c.SetAntennaLink([](int index) {
        // A negative index stands for no entry and gives default figures. It must be caught before
        // the cast below, which would turn -1 into the largest std::size_t value.
        if (index < 0)
            return AntennaShown{};
        const GridShown grid = GridShownAt(static_cast<std::size_t>(index));
        return AntennaShown{grid.resistance, grid.efficiency, grid.note};
    });
    ComboBox_TunerFreq = c.ComboBox_TunerFreq;
    Label_TunerFreqUnit = c.Label_TunerFreqUnit;
    Edit_Cstray = c.Edit_Cstray;
    Label_CstrayUnit = c.Label_CstrayUnit;
    Edit_Ls = c.Edit_Ls;
    Label_LsUnit = c.Label_LsUnit;
    Edit_Xs = c.Edit_Xs;
    Edit_Lp2 = c.Edit_Lp2;
    Label_Lp2Unit = c.Label_Lp2Unit;
    Edit_Xp2 = c.Edit_Xp2;
}

// Creates no controls; it copies pointers out of the calculators, so BuildTunerPage has to run
// first.
void TForm_Main::BuildFeederPage()
{
    CalculatorPages& c = *Calculators;
    ComboBox_CableType = c.ComboBox_CableType;
    Edit_Att1 = c.Edit_Att1;
    Label_Line_m1 = c.Label_Line_m1;
    Edit_AttFreq1 = c.Edit_AttFreq1;
    Label_LineFreq1Unit = c.Label_LineFreq1Unit;
    Edit_Att2 = c.Edit_Att2;
    Label_Line_m2 = c.Label_Line_m2;
    Edit_AttFreq2 = c.Edit_AttFreq2;
    Label_LineFreq2Unit = c.Label_LineFreq2Unit;
    Edit_LineK0 = c.Edit_LineK0;
    Edit_LineK1 = c.Edit_LineK1;
    Edit_LineK2 = c.Edit_LineK2;
    ComboBox_LineFreq = c.ComboBox_LineFreq;
    Label_LineFreqUnit = c.Label_LineFreqUnit;
    Edit_LineLength = c.Edit_LineLength;
    Label_Line_m3 = c.Label_Line_m3;
    Label_Line_m4 = c.Label_Line_m4;
    Edit_TrueLengthWL = c.Edit_TrueLengthWL;
    Edit_TrueLengthDeg = c.Edit_TrueLengthDeg;
}

// Builds the results and plots pages, then connects clicks in the grid and supplies the refresh
// callback that the calculators use.
void TForm_Main::BuildResultsPages()
{
    // The results pages build the grid and the charts; the window's members
    // point into them.
    Results = new ResultsPages(TabSheet_Results, TabSheet_Plots);
    StringGrid_Results = Results->StringGrid_Results;
    GroupBox_Charts = Results->GroupBox_Charts;
    Label_ChartFreq = Results->Label_ChartFreq;
    Chart1 = Results->Chart1;
    Chart2 = Results->Chart2;
    Chart3 = Results->Chart3;
    Chart4 = Results->Chart4;
    connect(StringGrid_Results, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Passes on clicks in the header cells and ignores the data cells. With one fixed row and
        // one fixed column, a click at row 0, column 3 is handled and one at row 2, column 3 is
        // not. The signal gives row then column, while the handler takes column first.
        if (row < StringGrid_Results->FixedRows() || column < StringGrid_Results->FixedCols())
            RunGuarded(
                [this, row, column] { StringGrid_ResultsFixedCellClick(this, column, row); });
    });
    ResultsGridRefresh = [this] { ListResultsAgain(); };
}

void TForm_Main::BuildFileDialogs()
{
    // One filter serves both opening and saving a project, so the two dialogs offer the same file
    // types. The text holds captions and patterns in turn, parted by bars.
    const QString project =
        QtFileFilter(QStringLiteral("VELMOR File (*.emm)|*.emm|All Files (*.*)|*.*"));
    SaveDialog1.filter = project;
    SaveDialog1.defaultExt = QStringLiteral("emm");
    OpenDialog1.filter = project;
    OpenDialog1.defaultExt = QStringLiteral("emm");
    ImportDialog1.filter =
        QtFileFilter(QStringLiteral("VELMOR File (*.wre)|*.wre|NEC File (*.nec)|*.nec|Text File "
                                    "(*.txt)|*.txt|Data File (*.dat)|*.dat|"
                                    "DXF File (*.dxf)|*.dxf|All Files (*.*)|*.*"));
    ImportDialog1.defaultExt = QStringLiteral("txt");
    OpenDialog2.filter = QtFileFilter(QStringLiteral("Text (*.txt)|*.txt|All (*.*)|*.*"));
    OpenDialog2.title = QStringLiteral("Open");
    SaveDialog2.filter = QtFileFilter(QStringLiteral(
        "Text (*.txt)|*.txt|NEC (*.nec)|*.nec|DXF (*.dxf)|*.dxf|SCE (*.sce)|*.sce|All (*.*)|*.*"));
    SaveDialog2.title = QStringLiteral("Save");
    SaveDialog2.fileName = QStringLiteral("Untitled.nec");
    // The index counts from 1: Text is 1 and NEC is 2, which matches the extension of the
    // suggested name. If the filter entries above are reordered, this number has to follow.
    SaveDialog2.filterIndex = 2;  // "NEC (*.nec)"
}
