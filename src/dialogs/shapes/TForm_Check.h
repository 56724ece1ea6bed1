// The window of the wire checks' results: a fixed tree of 17 nodes, four
// criteria with their counts of wires in error, in warning and OK, and the
// number of wires checked.
//
// One instance, Form_Check, is created at start and kept until the program
// ends; a check command writes the nodes of its own criteria and sets the
// other command's back to "NA" with the heading picture: counts from an
// earlier run may belong to wires since changed or to another project, and
// node 16 counts the wires of this run only.
//
// Node indices count through the whole tree in order:
//   0 "Segment Length / Shortest Wavelength"          children 1, 2, 3
//   4 "Cross-Section Size / Shortest Wavelength"      children 5, 6, 7
//   8 "Thin-Wire Ratio (Segment Diameter / Length)"   children 9, 10, 11
//  12 "Spacing Between Wires"                         children 13, 14, 15
//  16 "NA Wires Checked" (then "%d Wires Checked")
// The children read "%d Wires in Error", "%d Wires in Warning" and
// "%d Wires OK" ("NA" before the first check). The spacing check also lists
// what it found under nodes 13 and 14, one item per finding; those items are
// not counted among the 17 nodes and their indices.
#pragma once

#include "widgets/Widgets.h"

#include <QStringList>

#include <array>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TImageList;
struct IndividualCheckCounts;
struct SpacingCheckCounts;

class TForm_Check : public TFormShell<TForm_Check> {
    Q_OBJECT
public:
    static constexpr int kNodeCount = 17;
    // Top nodes of the four criteria, and the node of the checked count.
    static constexpr int kSegmentLengthNode = 0;
    static constexpr int kCrossSectionNode = 4;
    static constexpr int kThinWireNode = 8;
    static constexpr int kSpacingNode = 12;
    static constexpr int kCheckedNode = 16;

    explicit TForm_Check(QWidget* parent = nullptr);

    QTreeWidget* TreeView_Check = nullptr;
    QPushButton* Button_OK = nullptr;
    // The pictures of the tree (those of the main window's list).
    TImageList* Images = nullptr;

    // The node at `index` in the order above.
    QTreeWidgetItem* Node(int index) const { return nodes_.at(static_cast<std::size_t>(index)); }
    // The picture index a node shows (-1: none).
    int NodePicture(int index) const;

    // Writes one criterion's counts: its three children (the OK count is the
    // wires checked less those in warning and in error), node 16 and the
    // criterion's picture: error when a wire is in error, warning when none
    // is in error and some are in warning, OK otherwise. `criterionNode` is
    // 0, 4, 8 or 12; any other index changes nothing.
    void WriteCriterion(int criterionNode, int errors, int warnings, int checked);
    // The three criteria of the individual wire check (nodes 0, 4 and 8);
    // the spacing criterion reads "NA" again.
    void WriteIndividualChecks(const IndividualCheckCounts& counts);
    // The spacing criterion (node 12); the three individual ones read "NA"
    // again.
    void WriteSpacingCheck(const SpacingCheckCounts& counts);
    // Lists the spacing check's findings: `errors` under node 13, `warnings`
    // under node 14, one item each in this order, replacing what an earlier
    // run listed there.
    void ListSpacingFindings(const QStringList& errors, const QStringList& warnings);
    // The texts of the items listed under the node at `index`.
    QStringList Listed(int index) const;

private:
    void SetNodePicture(int index, int picture);
    // A criterion not rated: "NA" counts and the heading picture.
    void ClearCriterion(int criterionNode);

    std::array<QTreeWidgetItem*, kNodeCount> nodes_{};
};

extern TForm_Check* Form_Check;
