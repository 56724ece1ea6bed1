/*
 * Builds a fixed result tree once and afterwards rewrites the texts and pictures of its nodes. The
 * constructor stores the nodes in tree order, and the other methods reach them by index through
 * Node(), a criterion's counts being the three indices after its heading. Each check writer clears
 * the criteria it does not own and hands its counts to WriteCriterion. The spacing check's single
 * findings come in separately through ListSpacingFindings, which also sets the tree's width.
 */
#include "dialogs/shapes/TForm_Check.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "model/WireChecks.h"
#include "widgets/ImageLists.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace editdialogs;

TForm_Check* Form_Check = nullptr;

namespace {

// Holds the picture index beside the icon, since a QIcon cannot be turned back into the index it
// came from.
constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kTreeWidth = 370;  // the tree's least width

}  // namespace

TForm_Check::TForm_Check(QWidget* parent)
    : TFormShell(Form_Check, this, "Form_Check", QStringLiteral("Check Results"), parent)
{
    // Only the system menu with its close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Must be filled before the first node is made, because SetNodePicture takes its icons from
    // here.
    Images = new TImageList(16, 16, this);
    PaintMainPictures(*Images);

    auto* layout = new QVBoxLayout(this);
    TreeView_Check = new QTreeWidget(this);
    TreeView_Check->setObjectName(QStringLiteral("TreeView_Check"));
    TreeView_Check->setHeaderHidden(true);
    TreeView_Check->setColumnCount(1);
    TreeView_Check->setMinimumSize(kTreeWidth, 330);
    // Findings are whole sentences: the column takes the widest and the
    // tree scrolls sideways rather than cut them short.
    TreeView_Check->header()->setStretchLastSection(false);
    TreeView_Check->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(TreeView_Check);

    // The order of these texts fixes the node indices: each heading takes the next index and its
    // children the three after it, so the fourth heading lands on 12 and the loop ends with index
    // at 16, the checked count.
    static const char* const kCriteria[] = {
        "Segment Length / Shortest Wavelength", "Cross-Section Size / Shortest Wavelength",
        "Thin-Wire Ratio (Segment Diameter / Length)", "Spacing Between Wires"};
    int index = 0;
    for (const char* criterion : kCriteria) {
        auto* top = new QTreeWidgetItem(TreeView_Check, {QString::fromLatin1(criterion)});
        nodes_[static_cast<std::size_t>(index)] = top;
        const int criterionNode = index++;
        for (int child = 0; child < 3; ++child) {
            nodes_[static_cast<std::size_t>(index)] = new QTreeWidgetItem(top);
            SetNodePicture(index++, -1);
        }
        // Has to follow the loop above: it writes the children's texts, and Node() returns null
        // for a child not yet stored.
        ClearCriterion(criterionNode);
    }
    nodes_[kCheckedNode] =
        new QTreeWidgetItem(TreeView_Check, {QStringLiteral("NA Wires Checked")});
    SetNodePicture(kCheckedNode, MainPicture::CheckCount);
    TreeView_Check->expandAll();

    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    row->addWidget(Button_OK);
    row->addStretch(1);
    connect(Button_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
}

int TForm_Check::NodePicture(int index) const
{
    // toInt() on an invalid QVariant gives 0, which would pass for a real picture index, hence the
    // test.
    const QVariant picture = Node(index)->data(0, kPictureRole);
    return picture.isValid() ? picture.toInt() : -1;
}

void TForm_Check::SetNodePicture(int index, int picture)
{
    QTreeWidgetItem* node = Node(index);
    if (picture < 0) {
        node->setData(0, kPictureRole, QVariant());
        node->setIcon(0, QIcon());
    } else {
        node->setData(0, kPictureRole, picture);
        node->setIcon(0, Images->Icon(picture));
    }
}

// A wire may be counted as an error or as a warning but not as both, since the OK count is the
// remainder: 20 checked with 2 errors and 3 warnings leaves 15 OK, and the heading shows the error
// picture because errors are tested first.
void TForm_Check::WriteCriterion(int criterionNode, int errors, int warnings, int checked)
{
    // The children are addressed as criterionNode + 1 to + 3, so an index that is no heading would
    // overwrite other nodes, and 16 would make Node() throw.
    if (criterionNode != kSegmentLengthNode && criterionNode != kCrossSectionNode &&
        criterionNode != kThinWireNode && criterionNode != kSpacingNode)
        return;
    Node(criterionNode + 1)->setText(0, QStringLiteral("%1 Wires in Error").arg(errors));
    Node(criterionNode + 2)->setText(0, QStringLiteral("%1 Wires in Warning").arg(warnings));
    Node(criterionNode + 3)
        ->setText(0, QStringLiteral("%1 Wires OK").arg(checked - warnings - errors));
    // The criteria share this node and the last call wins, so the calls of one run must pass the
    // same checked count.
    Node(kCheckedNode)->setText(0, QStringLiteral("%1 Wires Checked").arg(checked));
    const int picture = errors > 0     ? MainPicture::CheckError
                        : warnings > 0 ? MainPicture::CheckWarning
                                       : MainPicture::CheckPassed;
    SetNodePicture(criterionNode, picture);
}

// Leaves alone the checked count and any findings listed under the spacing nodes.
void TForm_Check::ClearCriterion(int criterionNode)
{
    static const char* const kChildren[] = {"NA Wires in Error", "NA Wires in Warning",
                                            "NA Wires OK"};
    for (int child = 0; child < 3; ++child)
        Node(criterionNode + 1 + child)->setText(0, QString::fromLatin1(kChildren[child]));
    SetNodePicture(criterionNode, MainPicture::CheckHeading);
}

void TForm_Check::WriteIndividualChecks(const IndividualCheckCounts& counts)
{
    ClearCriterion(kSpacingNode);
    // Two empty lists remove the earlier findings, which ClearCriterion keeps, and set the tree's
    // minimum width back to 370.
    ListSpacingFindings({}, {});
    WriteCriterion(kSegmentLengthNode, counts.segmentLengthErrors, counts.segmentLengthWarnings,
                   counts.wiresChecked);
    WriteCriterion(kCrossSectionNode, counts.thicknessErrors, counts.thicknessWarnings,
                   counts.wiresChecked);
    WriteCriterion(kThinWireNode, counts.shortSegmentErrors, counts.shortSegmentWarnings,
                   counts.wiresChecked);
}

void TForm_Check::WriteSpacingCheck(const SpacingCheckCounts& counts)
{
    for (const int criterion : {kSegmentLengthNode, kCrossSectionNode, kThinWireNode})
        ClearCriterion(criterion);
    WriteCriterion(kSpacingNode, counts.errors, counts.warnings, counts.wiresChecked);
}

void TForm_Check::ListSpacingFindings(const QStringList& errors, const QStringList& warnings)
{
    const std::pair<int, const QStringList*> lists[] = {{kSpacingNode + 1, &errors},
                                                        {kSpacingNode + 2, &warnings}};
    for (const auto& [index, texts] : lists) {
        QTreeWidgetItem* node = Node(index);
        // takeChildren() hands over ownership of the detached items, so they are deleted here;
        // nodes_ holds no pointer to them.
        qDeleteAll(node->takeChildren());
        for (const QString& text : *texts) {
            auto* item = new QTreeWidgetItem(node, {text});
            item->setToolTip(0, text);
        }
    }
    // The tree widens to show the longest finding whole, as far as the
    // screen allows; it scrolls sideways beyond that.
    int longest = 0;
    const QFontMetrics metrics = TreeView_Check->fontMetrics();
    for (const QStringList* texts : {&errors, &warnings})
        for (const QString& text : *texts)
            longest = std::max(longest, metrics.horizontalAdvance(text));
    // Item text starts past the root decoration, two indentation steps and
    // the item's margins (a fourth step covers those).
    int wanted = longest == 0 ? kTreeWidth
                              : 4 * TreeView_Check->indentation() + longest +
                                    2 * TreeView_Check->frameWidth() +
                                    TreeView_Check->verticalScrollBar()->sizeHint().width() + 8;
    // A longest text of 600 pixels, an indentation of 20, a frame of 1 and a scroll bar of 16 make
    // wanted 80 + 600 + 2 + 16 + 8 = 706. The cap on a screen with 1920 available pixels is 1728.
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width() * 9 / 10);
    // The least width wins over the screen cap: 400 available pixels allow 360, yet the tree takes
    // 370.
    TreeView_Check->setMinimumWidth(std::max(wanted, kTreeWidth));
    adjustSize();
}

QStringList TForm_Check::Listed(int index) const
{
    QStringList texts;
    const QTreeWidgetItem* node = Node(index);
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}
