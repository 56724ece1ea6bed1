#include "exchange/ImportCheckpoint.h"

#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <memory>

ImportCheckpoint::ImportCheckpoint(WireList& wires, ConnectList& connections, TransLineList& lines)
    : wires_(wires), connections_(connections), lines_(lines), lastWire_(wires.Last()),
      lastLine_(nullptr), activeLines_(lines.ActiveCount), portUnknowns_(lines.PortUnknowns),
      lossy_(lines.Lossy), viewExtent_(AppSettings.ViewExtent),
      viewExtentNegative_(AppSettings.ViewExtentNegative), currentWire_(CurrentWire),
      currentLine_(CurrentTransLine)
{
    junctions_.reserve(connections.Count());
    for (const Connection* c = connections.Head(); c; c = c->Next)
        junctions_.push_back({c->WireA, c->WireB, c->EndA, c->EndB});
    for (TransLine* l = lines.Head(); l; l = l->Next)
        lastLine_ = l;
}

void ImportCheckpoint::Restore()
{
    // The junctions name wires that are about to go: empty the list first.
    connections_.Clear();
    wires_.RemoveAfter(lastWire_);
    for (const Junction& j : junctions_) {
        auto c = std::make_unique<Connection>();
        c->WireA = j.wireA;
        c->WireB = j.wireB;
        c->EndA = j.endA;
        c->EndB = j.endB;
        connections_.Append(std::move(c));
    }

    TransLine* added = lastLine_ ? lastLine_->Next : lines_.Head();
    while (added) {
        TransLine* next = added->Next;
        lines_.Delete(added);
        added = next;
    }
    lines_.ActiveCount = activeLines_;
    lines_.PortUnknowns = portUnknowns_;
    lines_.Lossy = lossy_;

    AppSettings.ViewExtent = viewExtent_;
    AppSettings.ViewExtentNegative = viewExtentNegative_;
    CurrentWire = currentWire_;
    CurrentTransLine = currentLine_;
}
