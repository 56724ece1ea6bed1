/*
 * Records where the wire and line lists end, plus counters, view extents and current selections,
 * then undoes an import by cutting both lists back to those ends and swapping the copied junctions
 * in.
 */
#include "exchange/ImportCheckpoint.h"

#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <memory>

ImportCheckpoint::ImportCheckpoint(WireList& wires, ConnectList& connections, TransLineList& lines,
                                   GNDConnectList* contacts)
    : wires_(wires), connections_(connections), lines_(lines), contacts_(contacts),
      lastWire_(wires.Last()), lastLine_(nullptr), activeLines_(lines.ActiveCount),
      portUnknowns_(lines.PortUnknowns), lossy_(lines.Lossy), viewExtent_(AppSettings.ViewExtent),
      viewExtentNegative_(AppSettings.ViewExtentNegative), currentWire_(CurrentWire),
      currentLine_(CurrentTransLine)
{
    // The copies point at the same wires as the originals; only the connection records are
    // duplicated.
    for (const Connection* c = connections.Head(); c; c = c->Next) {
        auto copy = std::make_unique<Connection>();
        copy->WireA = c->WireA;
        copy->WireB = c->WireB;
        copy->EndA = c->EndA;
        copy->EndB = c->EndB;
        junctions_.Append(std::move(copy));
    }
    if (contacts_)
        for (const GNDConnection* g = contacts_->Head(); g; g = g->Next) {
            auto copy = std::make_unique<GNDConnection>();
            copy->Set(g->GroundedWire, g->End);
            groundings_.Append(std::move(copy));
        }
    // An empty list leaves lastLine_ null, which Restore takes to mean that every line is new.
    for (TransLine* l = lines.Head(); l; l = l->Next)
        lastLine_ = l;
}

void ImportCheckpoint::Restore() noexcept
{
    // The junctions and contacts name wires that are about to go: they are
    // freed first, and the copies (of wires that stay) take their place.
    connections_.Clear();
    if (contacts_)
        contacts_->Clear();
    wires_.RemoveAfter(lastWire_);
    // The swap hands over the only copy, so a second Restore would lose the junctions.
    connections_.Swap(junctions_);
    if (contacts_)
        contacts_->Swap(groundings_);

    // With lines A, B before and C, D added, this starts at C.
    TransLine* added = lastLine_ ? lastLine_->Next : lines_.Head();
    while (added) {
        // Read before Delete, which ends the use of this line.
        TransLine* next = added->Next;
        lines_.Delete(added);
        added = next;
    }
    // Written after the deletions, so the saved counts stand whatever Delete does to them.
    lines_.ActiveCount = activeLines_;
    lines_.PortUnknowns = portUnknowns_;
    lines_.Lossy = lossy_;

    AppSettings.ViewExtent = viewExtent_;
    AppSettings.ViewExtentNegative = viewExtentNegative_;
    // The import may have left these naming a wire or line just removed.
    CurrentWire = currentWire_;
    CurrentTransLine = currentLine_;
}
