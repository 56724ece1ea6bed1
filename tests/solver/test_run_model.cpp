// The solver thread's own copy of the model: every value the steps read is
// the model's, bit for bit, the derived lists point at the copied wires, the
// copy joins appended wires as the model does, and a completed run's values
// come back only into a model of the same shape.
#include "solver_fixture.h"

#include "engine/LinePorts.h"
#include "files/WireFile.h"
#include "model/Helix.h"
#include "solver/RunModel.h"

#include <sstream>

using namespace solvertest;

namespace {

class RunModelTest : public SolverTest {
protected:
    // A helix and two straight wires joined end to end, one touching the
    // ground plane; sources, loads, port markers and a line between ports.
    void BuildModel()
    {
        auto helix = std::make_unique<Helix>();
        helix->SetSectionAndMaterial(17, SectionKind::Circular, 1e-3, 0.0, 1.7e-8, 2.0, 1.0, 2e-4);
        helix->SetByStartRadiusPitchTurns(2.0, 0.0, 0.5, 0.1, 0.05, 3.3, 0.3, 0.2, 0.1, true);
        ModelWireList->Append(std::move(helix));
        Wire* a = AddLinear({0.0, 0.0, 0.0}, {0.0, 0.0, 0.5}, 7, 1e-3);
        Wire* b = AddLinear({0.0, 0.0, 0.5}, {0.3, 0.0, 0.9}, 5, 2e-3);
        AddSource(a, 3, SourceKind::Current, 2.0, 0.4)->Excitation = complexd(0.1, 0.2);
        AddLoad(a, 3, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(b, 2, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(b, 4, LoadKind::SeriesRL, 5.0, 1e-9);
        AddLine(SegmentCentre(a, 3), SegmentCentre(b, 2), 75.0, 0.4);
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        ModelWireList->BuildGroundConnections(*ModelGNDConnectList);
        ModelTransLineList->PortUnknowns = 1;
    }

    static std::string Bytes(const WireList& wires, const TransLineList& lines)
    {
        std::stringstream out(std::ios::out | std::ios::binary);
        platform::BinaryWriter writer(out);
        WriteWireFile(writer, wires, lines, true);
        return out.str();
    }

    // The junctions and ground contacts by wire index and end.
    static std::vector<std::size_t> WireIndexes(const WireList& wires, const ConnectList& junctions,
                                                const GNDConnectList& contacts)
    {
        auto index = [&wires](const Wire* w) {
            std::size_t i = 0;
            for (const Wire* x = wires.Head(); x != nullptr; x = x->Next, ++i)
                if (x == w)
                    return i;
            return std::size_t{999};
        };
        std::vector<std::size_t> out;
        for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next) {
            out.push_back(index(c->WireA));
            out.push_back(index(c->WireB));
            out.push_back(static_cast<std::size_t>(c->EndA * 10 + c->EndB));
        }
        for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next) {
            out.push_back(index(g->GroundedWire));
            out.push_back(static_cast<std::size_t>(g->End));
        }
        return out;
    }
};

TEST_F(RunModelTest, CopyHoldsTheModelBitForBit)
{
    BuildModel();
    ASSERT_GT(ModelConnectList->Count(), 0);
    ASSERT_GT(ModelGNDConnectList->Count(), 0);
    const std::unique_ptr<RunModel> copy = RunModel::CopyOfMainModel();
    ASSERT_NE(copy, nullptr);

    EXPECT_EQ(Bytes(copy->Wires, copy->Lines), Bytes(*ModelWireList, *ModelTransLineList));
    EXPECT_EQ(copy->Wires.Total(), ModelWireList->Total());
    EXPECT_EQ(copy->Lines.ActiveCount, ModelTransLineList->ActiveCount);
    EXPECT_EQ(copy->Lines.PortUnknowns, 1);
    const Wire* m = ModelWireList->Head();
    for (const Wire* c = copy->Wires.Head(); c != nullptr; c = c->Next, m = m->Next) {
        ASSERT_NE(m, nullptr);
        EXPECT_NE(c, m) << "wires of its own";
        EXPECT_EQ(c->EquivalentRadius, m->EquivalentRadius);
        EXPECT_EQ(c->Step, m->Step);
        double xc, yc, zc, xm, ym, zm, d;
        c->PointTangentAt(0.37 * c->T1, xc, yc, zc, d, d, d);
        m->PointTangentAt(0.37 * m->T1, xm, ym, zm, d, d, d);
        EXPECT_EQ(V3({xc, yc, zc}), V3({xm, ym, zm}));
    }
    EXPECT_EQ(WireIndexes(copy->Wires, copy->Junctions, copy->Contacts),
              WireIndexes(*ModelWireList, *ModelConnectList, *ModelGNDConnectList));

    // A wire appended to the copy joins it, and the model does not see it.
    AddLinear({0.3, 0.0, 0.9}, {0.6, 0.0, 0.9}, 3, 1e-3);
    const std::uint16_t modelJunctions = ModelConnectList->Count();
    auto extra = std::make_unique<Linear>();
    extra->SetSectionAndMaterial(3, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
    extra->SetByTwoPoints(0.3, 0.0, 0.9, 0.6, 0.0, 0.9, true);
    const std::uint16_t before = copy->Junctions.Count();
    copy->Wires.Append(std::move(extra));
    EXPECT_EQ(copy->Junctions.Count(), before + 1);
    EXPECT_EQ(ModelConnectList->Count(), modelJunctions);
}

TEST_F(RunModelTest, RunValuesComeBackOnlyIntoTheSameShape)
{
    BuildModel();
    const std::unique_ptr<RunModel> copy = RunModel::CopyOfMainModel();
    Wire* a = copy->Wires.Head()->Next;
    a->FindSource(3)->Excitation = complexd(7.0, -1.0);
    a->FindLoad(3)->R = 0.0;
    a->FindLoad(3)->LCX = 2.0;
    a->EquivalentRadius = 9.0;  // a run's temporary change: never returned
    copy->Lines.PortUnknowns = 3;
    copy->Lines.Head()->VelocityFactor = 1e-16;  // a velocity factor of 0 stored back

    // Another shape: nothing comes back.
    AddLinear({5.0, 0.0, 0.0}, {5.0, 0.0, 1.0}, 3, 1e-3);
    copy->ReturnRunValues(*ModelWireList, *ModelTransLineList);
    Wire* model = ModelWireList->Head()->Next;
    EXPECT_EQ(model->FindSource(3)->Excitation, complexd(0.1, 0.2));
    EXPECT_EQ(ModelTransLineList->PortUnknowns, 1);

    ModelConnectList->Clear();
    CurrentWire = ModelWireList->Last();
    ModelWireList->DeleteCurrentWire(*ModelConnectList);
    copy->ReturnRunValues(*ModelWireList, *ModelTransLineList);
    EXPECT_EQ(model->FindSource(3)->Excitation, complexd(7.0, -1.0));
    EXPECT_EQ(model->FindLoad(3)->LCX, 2.0);
    EXPECT_EQ(model->EquivalentRadius, 1e-3);
    EXPECT_EQ(ModelTransLineList->PortUnknowns, 3);
    EXPECT_EQ(ModelTransLineList->Head()->VelocityFactor, 1e-16);
    EXPECT_EQ(ModelWireList->Head()->Next->Next->FindLoad(4)->R, 5.0);
}

}  // namespace
