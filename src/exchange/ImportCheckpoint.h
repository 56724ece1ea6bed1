// The parts of the model an import may change, taken before it starts, so
// that a failed import can put the model back exactly as it was.
//
// An import only appends: wires after the list's last wire (which it may
// then move, scale, copy and split, and give sources and loads), junctions
// (it may also empty and rebuild the list), transmission lines after the
// last line, and a raised view extent. The wires before the checkpoint are
// never touched, so the checkpoint keeps only where the lists ended, a copy
// of the junctions (and, when it is given the list, of the ground
// contacts), the line list's counters, the view extent and CurrentWire.
// Restore removes what came after, puts the copied junctions and contacts
// back in their order and restores the rest; the model then writes the same
// wire file as before the import.
//
// Everything Restore needs is made by the constructor: Restore allocates
// nothing and never throws, so it puts the model back also when memory has
// run out. It runs once.
#pragma once

#include "model/Connections.h"

#include <cstdint>

class TransLine;
class TransLineList;
class Wire;
class WireList;

class ImportCheckpoint {
public:
    ImportCheckpoint(WireList& wires, ConnectList& connections, TransLineList& lines,
                     GNDConnectList* contacts = nullptr);
    ImportCheckpoint(const ImportCheckpoint&) = delete;
    ImportCheckpoint& operator=(const ImportCheckpoint&) = delete;

    void Restore() noexcept;

private:
    WireList& wires_;
    ConnectList& connections_;
    TransLineList& lines_;
    GNDConnectList* contacts_;
    Wire* lastWire_;
    ConnectList junctions_;      // a copy of the junctions, handed back by Restore
    GNDConnectList groundings_;  // a copy of the ground contacts, the same way
    TransLine* lastLine_;
    std::uint16_t activeLines_;
    std::uint16_t portUnknowns_;
    std::uint8_t lossy_;
    float viewExtent_;
    float viewExtentNegative_;
    Wire* currentWire_;
    TransLine* currentLine_;
};
