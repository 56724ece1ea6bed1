// The solver thread's own copy of the model.
//
// A step never works on the model the main window shows: the thread gets a
// copy of the wires (with their loads and sources), the junctions, the
// ground contacts and the transmission lines, made on the main thread before
// the thread starts. The step's temporary changes (coated radii, the port
// sources' impedances, port roles) are made on the copy, so the window can
// paint the model at any time without a lock, and a stopped or failed step
// leaves the model exactly as it was.
//
// What a completed step leaves in the model for later use goes back through
// ReturnRunValues, on the main thread: the sources' excitations of the last
// frequency, the port roles of the port markers, the lines' computed values
// and the list's port-unknown count.
#pragma once

#include "model/Connections.h"
#include "model/TransLine.h"
#include "model/WireList.h"

#include <memory>

class RunModel {
public:
    RunModel();
    RunModel(const RunModel&) = delete;
    RunModel& operator=(const RunModel&) = delete;

    // A copy of the given lists: wires and lines through their file records
    // (bit for bit), junctions and ground contacts pointing at the copied
    // wires in the same order. Appending to the copy joins wire ends, as in
    // the main program's list. Throws std::bad_alloc or
    // platform::BinaryWriteError / std::length_error as the copy does.
    static std::unique_ptr<RunModel> CopyOf(const WireList& wires, const ConnectList& junctions,
                                            const GNDConnectList& contacts,
                                            const TransLineList& lines);
    // The copy of the main program's containers; null when they do not exist.
    static std::unique_ptr<RunModel> CopyOfMainModel();

    // Copies the values a completed step keeps into the lists the copy was
    // made from. Does nothing when their wires, sources, loads or lines no
    // longer match the copy one for one.
    void ReturnRunValues(WireList& wires, TransLineList& lines) const;

    WireList Wires;
    ConnectList Junctions;
    GNDConnectList Contacts;
    TransLineList Lines;
};
