/*
 * Duplicates a model by writing its wires and lines to an in-memory stream and reading them back
 * into a fresh RunModel, then adds by hand what the records leave out. Junctions and ground
 * contacts hold wire pointers, so they are rebuilt through a map from each source wire to its
 * copy, which needs the wires copied first. After a run, selected values travel the other way,
 * matched purely by position in the lists, once both sides are found to have the same shape.
 */
#include "solver/RunModel.h"

#include "files/WireFile.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "platform/BinaryIO.h"

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

// The wire list keeps a pointer to the Junctions member of this same object, so a RunModel must
// stay at one address; this is why it is handed around by unique_ptr.
RunModel::RunModel() { Wires.SetConnectList(&Junctions); }

std::unique_ptr<RunModel> RunModel::CopyOf(const WireList& wires, const ConnectList& junctions,
                                           const GNDConnectList& contacts,
                                           const TransLineList& lines)
{
    auto copy = std::make_unique<RunModel>();

    // The records hold every value of a wire and a line as stored; read back
    // without joining (the junctions are copied below as they are).
    std::stringstream bytes(std::ios::in | std::ios::out | std::ios::binary);
    // A refused allocation of the stream's buffer goes on as the refusal,
    // not as a write that failed (the stream would only set its bad bit).
    bytes.exceptions(std::ios::badbit);
    platform::BinaryWriter out(bytes);
    WriteWireFile(out, wires, lines, true);
    bytes.seekg(0);
    platform::BinaryReader in(bytes);
    std::uint16_t version = 0;
    copy->Wires.SetConnectList(nullptr);
    if (!ReadWireFile(in, copy->Wires, copy->Lines, version, true, false))
        throw std::runtime_error("The model could not be copied for the run.");
    // Reattached only after the read, so wires appended to the copy later join into its own
    // junction list and not the source's.
    copy->Wires.SetConnectList(&copy->Junctions);
    copy->Lines.ActiveCount = lines.ActiveCount;
    copy->Lines.Lossy = lines.Lossy;
    copy->Lines.PortUnknowns = lines.PortUnknowns;

    // Keyed by the source wire's address; it holds for this call only, while the source list stays
    // unchanged.
    std::unordered_map<const Wire*, Wire*> twin;
    const Wire* from = wires.Head();
    Wire* to = copy->Wires.Head();
    for (; from != nullptr && to != nullptr; from = from->Next, to = to->Next) {
        // Values a run sets that the record does not carry.
        to->EquivalentRadius = from->EquivalentRadius;
        to->Step = from->Step;
        twin.emplace(from, to);
    }
    // Both walks must end together; a wire left over on either side means the pairing by position
    // cannot be relied on.
    if (from != nullptr || to != nullptr)
        throw std::runtime_error("The model could not be copied for the run.");
    // Null, or a wire that is not in the source list, gives null, so the copy never points back
    // into the source model.
    auto twinOf = [&twin](const Wire* w) -> Wire* {
        const auto found = twin.find(w);
        return found == twin.end() ? nullptr : found->second;
    };
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next) {
        auto j = std::make_unique<Connection>();
        j->WireA = twinOf(c->WireA);
        j->WireB = twinOf(c->WireB);
        j->EndA = c->EndA;
        j->EndB = c->EndB;
        copy->Junctions.Append(std::move(j));
    }
    for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next) {
        auto contact = std::make_unique<GNDConnection>();
        contact->Set(twinOf(g->GroundedWire), g->End);
        copy->Contacts.Append(std::move(contact));
    }
    return copy;
}

std::unique_ptr<RunModel> RunModel::CopyOfMainModel()
{
    if (ModelWireList == nullptr || ModelConnectList == nullptr || ModelGNDConnectList == nullptr ||
        ModelTransLineList == nullptr)
        return nullptr;
    return CopyOf(*ModelWireList, *ModelConnectList, *ModelGNDConnectList, *ModelTransLineList);
}

namespace {

// Whether the two wire lists have the same wires with the same numbers of
// sources and loads, in the same order.
bool SameShape(const WireList& a, const WireList& b)
{
    const Wire* x = a.Head();
    const Wire* y = b.Head();
    for (; x != nullptr && y != nullptr; x = x->Next, y = y->Next) {
        if (x->Kind != y->Kind || x->N != y->N || x->CountSources() != y->CountSources() ||
            x->CountLoads() != y->CountLoads())
            return false;
    }
    // Both must have run out: with three wires against two, y is null after two rounds while x is
    // the third wire, and the result is false.
    return x == nullptr && y == nullptr;
}

}  // namespace

void RunModel::ReturnRunValues(WireList& wires, TransLineList& lines) const
{
    // Checked before anything is written, so a mismatch leaves the target wholly unchanged. The
    // loops below test only the target's pointer and rely on these equal counts.
    if (!SameShape(Wires, wires) || Lines.Count() != lines.Count())
        return;
    const Wire* from = Wires.Head();
    for (Wire* to = wires.Head(); to != nullptr; to = to->Next, from = from->Next) {
        const WireSource* s = from->Sources.get();
        for (WireSource* t = to->Sources.get(); t != nullptr; t = t->Next.get(), s = s->Next.get())
            t->Excitation = s->Excitation;
        const WireLoad* l = from->Loads.get();
        for (WireLoad* t = to->Loads.get(); t != nullptr; t = t->Next.get(), l = l->Next.get()) {
            // SameShape compares the number of loads but not their kinds, so both sides are tested
            // here; other loads keep their R and LCX.
            if (t->Kind == LoadKind::PortMarker && l->Kind == LoadKind::PortMarker) {
                t->R = l->R;
                t->LCX = l->LCX;
            }
        }
    }
    const TransLine* line = Lines.Head();
    for (TransLine* t = lines.Head(); t != nullptr; t = t->Next, line = line->Next) {
        t->VelocityFactor = line->VelocityFactor;
        t->Loss = line->Loss;
    }
    lines.PortUnknowns = Lines.PortUnknowns;
}
