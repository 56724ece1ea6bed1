#include "solver/TForm_Processing.h"

#include "model/Helpers.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "solver/RunFiles.h"
#include "solver/Thread_MatrixFilling.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

TForm_Processing* Form_Processing = nullptr;

namespace {

constexpr int kImageSize = 18;

// The window's size, and the width of its progress label, while the label
// shows one line.
constexpr QSize kWindowSize{300, 361};
constexpr int kLabelWidth = 282;

// The shortest time between two drawings of the window (about 30 a second).
constexpr std::chrono::milliseconds kDrawInterval{33};

// Texts of the phase nodes, by ProcessingPhase index.
const char* const kPhaseTexts[ProcessingPhase::Count] = {
    "Frequency:  ",
    "Allocating memory for matrix",
    "Calculating matrix elements for wires",
    "Calculating connection elements",
    "Calculating ground point elements",
    "Adding loads, resistivity and coating ",
    "Calculating excitation vector elements",
    "Solving matrix equations",
    "Storing Current Distribution",
    "Computing Far-Field",
    "Computing Near E-field",
    "Computing Near H-field",
    "Finished",
};

const QString kRunningCaption = QStringLiteral("Processing...");
const QString kAbortCaption = QStringLiteral("Abort");
const QString kOkCaption = QStringLiteral("OK");
const QString kCancelCaption = QStringLiteral("Cancel");

// printf's %g family with the decimal symbol shown to the user.
QString FormatG(const char* format, double value)
{
    QString text = QString::asprintf(format, value);
    return text.replace(QLatin1Char('.'), DecimalSymbol());
}

// The five node pictures, drawn here: a blue arrow (running), a green tick
// (done), a grey dash (not part of this run), a wave (the frequency line) and
// an empty grey ring (pending).
QIcon DrawImage(int state)
{
    QPixmap pixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (state) {
    case PhaseState::Running: {
        QPainterPath arrow;
        arrow.moveTo(5, 3);
        arrow.lineTo(15, 9);
        arrow.lineTo(5, 15);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(0, 70, 160), 1));
        p.setBrush(QColor(40, 120, 220));
        p.drawPath(arrow);
        break;
    }
    case PhaseState::Done: {
        QPen pen(QColor(0, 140, 40), 2.6);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const QPointF tick[] = {{3.5, 9.5}, {7.5, 13.5}, {14.5, 4.5}};
        p.drawPolyline(tick, 3);
        break;
    }
    case PhaseState::NotInRun: {
        QPen pen(QColor(150, 150, 150), 2.0);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(5, 9), QPointF(13, 9));
        break;
    }
    case PhaseState::FrequencyLine: {
        QPen pen(QColor(170, 40, 40), 1.8);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        QPainterPath wave;
        wave.moveTo(1.5, 9);
        wave.cubicTo(3.5, 1.5, 6.5, 1.5, 8.5, 9);
        wave.cubicTo(10.5, 16.5, 13.5, 16.5, 16.5, 9);
        p.drawPath(wave);
        break;
    }
    default: {  // pending
        p.setPen(QPen(QColor(140, 140, 140), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(9, 9), 4.5, 4.5);
        break;
    }
    }
    p.end();
    return QIcon(pixmap);
}

// The node's PhaseState code is kept with the item.
constexpr int kStateRole = Qt::UserRole + 1;

// Rows exactly as high as the pictures, so the 13 phases fit the tree.
class PhaseRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The one column stretches over the view: only the height is the
        // row's own, and a new text (a frequency) is not measured for it.
        return {0, kImageSize};
    }
};

}  // namespace

TForm_Processing::TForm_Processing(QWidget* parent) : TDialogForm(parent)
{
    Form_Processing = this;
    setObjectName(QStringLiteral("Form_Processing"));
    setWindowTitle(kRunningCaption);
    // A dialog frame with a title and no close box or system menu, above the
    // program's other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setModal(true);
    // The window's text is 8 points high.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    for (int i = 0; i < static_cast<int>(images_.size()); ++i)
        images_[static_cast<std::size_t>(i)] = DrawImage(i);

    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setColumnCount(1);
    TreeView->setRootIsDecorated(false);
    TreeView->setIndentation(21);
    TreeView->setIconSize(QSize(kImageSize, kImageSize));
    TreeView->setSelectionMode(QAbstractItemView::NoSelection);
    TreeView->setFocusPolicy(Qt::NoFocus);
    TreeView->setUniformRowHeights(true);
    TreeView->setItemDelegate(new PhaseRowDelegate(TreeView));
    TreeView->setFixedSize(282, 248);
    for (int i = 0; i < ProcessingPhase::Count; ++i) {
        auto* item = new QTreeWidgetItem(TreeView);
        item->setText(0, QString::fromUtf8(kPhaseTexts[i]));
        SetPhaseState(i, i == ProcessingPhase::PhaseFrequency ? PhaseState::FrequencyLine
                                                              : PhaseState::Pending);
    }

    Label_Progress = new QLabel(QStringLiteral("Progress  0%"), this);
    Label_Progress->setObjectName(QStringLiteral("Label_Progress"));
    // The width of the rows above and a line's height, as the layout gives
    // it: a new text (at each step of the bar) then lays nothing out again.
    // A longer text (the reason of a failure) wraps, and the label and the
    // window grow by the lines it needs (FitLabelToText).
    Label_Progress->setWordWrap(true);
    labelLineHeight_ = Label_Progress->sizeHint().height();
    Label_Progress->setFixedSize(kLabelWidth, labelLineHeight_);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setFixedSize(282, 18);

    Button_Abort = new QPushButton(kAbortCaption, this);
    Button_Abort->setObjectName(QStringLiteral("Button_Abort"));
    Button_Abort->setFixedSize(75, 25);
    connect(Button_Abort, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_AbortClick(Button_Abort); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(0);
    layout->addWidget(TreeView);
    layout->addSpacing(13);
    layout->addWidget(Label_Progress);
    layout->addSpacing(5);
    layout->addWidget(ProgressBar);
    layout->addStretch(1);
    auto* buttonRow = new QHBoxLayout;
    layout->addLayout(buttonRow);
    buttonRow->addStretch(1);
    buttonRow->addWidget(Button_Abort);
    buttonRow->addStretch(1);
    layout->addSpacing(9);
    setFixedSize(kWindowSize);

    drawTimer_.setSingleShot(true);
    drawTimer_.setTimerType(Qt::PreciseTimer);
    connect(&drawTimer_, &QTimer::timeout, this, [this] {
        // The deferred request: drawn now, with all that changed meanwhile.
        lastDrawn_ = {};
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(this, &request);
    });
}

TForm_Processing::~TForm_Processing()
{
    if (Form_Processing == this)
        Form_Processing = nullptr;
}

// ---------------------------------------------------------------------------
// Showing
// ---------------------------------------------------------------------------

void TForm_Processing::PrepareStep()
{
    // The previous thread has ended: whatever it issued is queued already.
    DeliverQueuedProgress(this);
    closePending_ = false;
    aborted_ = false;
    // Set-up: nothing of the run before (its caption, label, bar, phases).
    setWindowTitle(kRunningCaption);
    ResetProgress(100);
    for (int i = 0; i < ProcessingPhase::Count; ++i) {
        SetPhaseText(i, {});
        SetPhaseState(i, i == ProcessingPhase::PhaseFrequency ? PhaseState::FrequencyLine
                                                              : PhaseState::Pending);
    }
    Button_Abort->setText(kAbortCaption);
    Button_Abort->setEnabled(true);
    // Back to one line after a failure's reason.
    if (Label_Progress->height() != labelLineHeight_) {
        Label_Progress->setFixedHeight(labelLineHeight_);
        setFixedSize(kWindowSize);
    }
}

int TForm_Processing::ShowModal() { return exec(); }

void TForm_Processing::FitLabelToText()
{
    const int needed =
        std::max(labelLineHeight_, Label_Progress->heightForWidth(Label_Progress->width()));
    if (needed == Label_Progress->height())
        return;
    Label_Progress->setFixedHeight(needed);
    setFixedSize(kWindowSize.width(), kWindowSize.height() + needed - labelLineHeight_);
    if (!isVisible())
        return;
    // Grown on screen: its lower edge stays on the screen where it can.
    const QScreen* on = screen();
    if (on == nullptr)
        return;
    const QRect room = on->availableGeometry();
    QRect frame = frameGeometry();
    if (frame.bottom() > room.bottom())
        frame.moveBottom(room.bottom());
    if (frame.top() < room.top())
        frame.moveTop(room.top());
    move(frame.topLeft());
}

void TForm_Processing::showEvent(QShowEvent* event)
{
    TDialogForm::showEvent(event);
    if (closePending_) {
        // The step ended, and asked for the close, before the window was up.
        closePending_ = false;
        QMetaObject::invokeMethod(
            this, [this, result = pendingResult_] { RunGuarded([&] { CloseWith(result); }); },
            Qt::QueuedConnection);
    }
}

bool TForm_Processing::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        // Qt asks for no further drawing until this request has been served:
        // a request deferred here is served by the timer.
        if (drawTimer_.isActive())
            return true;
        const auto now = std::chrono::steady_clock::now();
        const auto since = now - lastDrawn_;
        if (isVisible() && since < kDrawInterval) {
            drawTimer_.start(std::chrono::ceil<std::chrono::milliseconds>(kDrawInterval - since));
            return true;
        }
        lastDrawn_ = now;
    }
    return TDialogForm::event(event);
}

void TForm_Processing::CloseWith(int result)
{
    closing_ = true;
    done(result);
    closing_ = false;
}

void TForm_Processing::reject() {}

void TForm_Processing::closeEvent(QCloseEvent* event)
{
    if (closing_)
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------
// What the solver thread shows
// ---------------------------------------------------------------------------

int TForm_Processing::PhaseImage(int phase) const
{
    const QTreeWidgetItem* item = TreeView->topLevelItem(phase);
    return item ? item->data(0, kStateRole).toInt() : -1;
}

QIcon TForm_Processing::ImageOf(int state) const
{
    if (state < 0 || state >= static_cast<int>(images_.size()))
        return QIcon();
    return images_[static_cast<std::size_t>(state)];
}

void TForm_Processing::ResetProgress(std::int32_t maximum)
{
    maximum_ = maximum;
    ProgressBar->setRange(0, std::max(maximum, 1));
    ProgressBar->setValue(0);
    Label_Progress->setText(QStringLiteral("Progress 0%"));
    percent_ = 0.0f;
}

void TForm_Processing::SetPhaseState(int phase, int state)
{
    QTreeWidgetItem* item = TreeView->topLevelItem(phase);
    if (item == nullptr)
        return;
    item->setData(0, kStateRole, state);
    item->setIcon(0, ImageOf(state));
}

void TForm_Processing::SetPhaseText(int phase, const std::string& text)
{
    QTreeWidgetItem* item = TreeView->topLevelItem(phase);
    if (item == nullptr)
        return;
    item->setText(0, text.empty() ? QString::fromUtf8(kPhaseTexts[phase])
                                  : QString::fromStdString(text));
}

void TForm_Processing::ShowRunning()
{
    setWindowTitle(kRunningCaption);
    Button_Abort->setText(kAbortCaption);
}

void TForm_Processing::ShowFrequency(double hertz)
{
    QTreeWidgetItem* item = TreeView->topLevelItem(ProcessingPhase::PhaseFrequency);
    const char* text = AppSettings.FrequencyUnitText;
    const QString unit = QString::fromLatin1(
        text, static_cast<qsizetype>(strnlen(text, sizeof AppSettings.FrequencyUnitText)));
    item->setText(0, QStringLiteral("Frequency: ") +
                         FormatG("%g", hertz * AppSettings.FrequencyUnitFactor) + QLatin1Char(' ') +
                         unit);
}

void TForm_Processing::StepProgress(std::int32_t weight)
{
    const int value = ProgressBar->value() + weight;
    ProgressBar->setValue(std::clamp(value, ProgressBar->minimum(), ProgressBar->maximum()));
    if (maximum_ > 0)
        percent_ += 100.0f * static_cast<float>(weight) / static_cast<float>(maximum_);
    SetProgressLabel();
}

void TForm_Processing::SetProgressLabel()
{
    // Whole percentages, 0 to 100: a general format with two digits wrote
    // 100 as "1e+02".
    const long whole = std::lround(std::clamp(percent_, 0.0f, 100.0f));
    Label_Progress->setText(QStringLiteral("Progress ") + QString::number(whole) +
                            QLatin1Char('%'));
}

void TForm_Processing::SetAbortEnabled(bool enabled) { Button_Abort->setEnabled(enabled); }

void TForm_Processing::FinishStep(float simulationTime, bool closeWindow)
{
    setWindowTitle(QStringLiteral("Process Complete"));
    Label_Progress->setText(QStringLiteral("Simulation time (s): ") +
                            FormatG("%g", static_cast<double>(simulationTime)));
    Button_Abort->setText(kOkCaption);
    Button_Abort->setEnabled(true);
    SetPhaseState(ProcessingPhase::PhaseFinished, PhaseState::Done);
    ProgressBar->setValue(ProgressBar->maximum());
    if (!closeWindow)
        return;
    if (isVisible()) {
        CloseWith(mrOk);
    } else {
        closePending_ = true;
        pendingResult_ = mrOk;
    }
}

void TForm_Processing::ShowAborted()
{
    aborted_ = true;
    setWindowTitle(QStringLiteral("Process Aborted"));
    Label_Progress->setText(QStringLiteral("The simulation was aborted."));
    for (int i = ProcessingPhase::PhaseAllocate; i < ProcessingPhase::Count; ++i)
        if (PhaseImage(i) == PhaseState::Running)
            SetPhaseState(i, PhaseState::Pending);
    SetPhaseState(ProcessingPhase::PhaseFinished, PhaseState::NotInRun);
    Button_Abort->setText(kOkCaption);
    Button_Abort->setEnabled(true);
}

void TForm_Processing::ShowFailure(const std::string& message, bool closeWindow)
{
    setWindowTitle(QStringLiteral("Failure in Process"));
    Label_Progress->setText(QString::fromStdString(message));
    FitLabelToText();
    Button_Abort->setText(kCancelCaption);
    Button_Abort->setEnabled(true);
    ProgressBar->setValue(0);
    if (!closeWindow)
        return;
    if (isVisible()) {
        CloseWith(mrCancel);
    } else {
        closePending_ = true;
        pendingResult_ = mrCancel;
    }
}

// ---------------------------------------------------------------------------
// The button and the abort
// ---------------------------------------------------------------------------

void TForm_Processing::Button_AbortClick(QObject*)
{
    if (!Button_Abort->isEnabled())
        return;
    const QString caption = Button_Abort->text();
    if (caption == kAbortCaption) {
        AbortRun();
        return;
    }
    if (aborted_) {
        // "OK" under the aborted run: the window closes with the abort's
        // result, and what follows an abort runs with no window above it.
        CloseWith(mrCancel);
        if (AfterAbort)
            AfterAbort();
        return;
    }
    CloseWith(caption == kCancelCaption ? mrCancel : mrOk);
}

void TForm_Processing::AbortRun()
{
    if (AppSettings.AskAbort != 0) {
        const platform::MessageResult answer =
            platform::MessageDlg(QStringLiteral("Are you sure you want to abort this simulation?"),
                                 platform::MessageKind::Warning, platform::MessageButtons::YesNo);
        // The thread's calls go on arriving while the question is open: the
        // step may have ended, or the button been disabled, meanwhile.
        if (answer != platform::MessageResult::Yes || Button_Abort->text() != kAbortCaption ||
            !Button_Abort->isEnabled())
            return;
    }

    // Stop the thread and cut it off from this window; nothing is waited
    // for. The thread works on its own copy of the model and holds the
    // step's files itself: the model is as it was before the step, and the
    // thread closes its files when it ends. A thread that has already ended
    // ignores the request.
    if (Thread_MatrixFilling* thread = CurrentSolverThread())
        thread->Abandon();
    CloseStepFiles(SolverResultFiles, AppSettings.SimulationMode);
    // The window stays on the aborted run until "OK".
    ShowAborted();
}
