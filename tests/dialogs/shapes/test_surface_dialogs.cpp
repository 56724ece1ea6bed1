// The surface dialogs driven through their controls: defaults, checks,
// wire order and geometry, the undo hook and the refused grids.
#include "dialogs/shapes/TForm_Cone.h"
#include "dialogs/shapes/TForm_Cylinder.h"
#include "dialogs/shapes/TForm_Disc.h"
#include "dialogs/shapes/TForm_FlatRing.h"
#include "dialogs/shapes/TForm_Paraboloid.h"
#include "dialogs/shapes/TForm_Patch.h"
#include "dialogs/shapes/TForm_Plate.h"
#include "dialogs/shapes/TForm_Sphere.h"
#include "dialogs/shapes/TForm_TruncCone.h"
#include "model/ArcCurve.h"
#include "model/Linear.h"
#include "model/Quadratic.h"

#include "surface_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <numbers>

namespace {

using surfacetest::Dist;

// One form of each kind, with uniform access to its frame.
struct AnyForm {
    std::unique_ptr<TDialogForm> form;
    // Points into the dialog owned by `form`. The dialog lives on the heap, so moving an AnyForm
    // leaves this address valid; it must not be used after `form` is gone.
    SurfaceFrame* frame = nullptr;
    // Looks a field up by object name in the whole widget tree, so fields of the shared frame and
    // those special to one shape are reached the same way. A misspelt name shows up in the failure
    // text.
    QLineEdit* Edit(const char* name) const
    {
        auto* e = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    void Set(const char* name, const char* text) const { Edit(name)->setText(text); }
    void Ok() const { frame->Button_OK->click(); }
    // Item 1 selects straight wires. The tests named curved leave the default item, and several
    // limits differ between the two.
    void Straight() const { frame->ComboBox_Options->setCurrentIndex(1); }
};

template <class F>
AnyForm MakeSurfaceForm()
{
    auto* f = new F;
    AnyForm a;
    a.form.reset(f);
    a.frame = &f->Frame;
    return a;
}

using Maker = AnyForm (*)();

struct CountCase {
    const char* name;
    Maker make;
    std::size_t wires;
};

class SurfaceDefaults : public surfacetest::ModelFixture,
                        public ::testing::WithParamInterface<CountCase> {};

TEST_P(SurfaceDefaults, BuildTheirWireCountAndCloseWithOk)
{
    const AnyForm f = GetParam().make();
    // The wire radius is 1 mm and arrives in A as 0.001 m. It must be given: a circular wire of
    // radius 0 is refused.
    f.Set("Edit_r1", "1");
    f.Ok();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    EXPECT_EQ(ModelWireList->WireCount(), GetParam().wires);
    EXPECT_EQ(f.form->result(), mrOk);
    EXPECT_EQ(undoCalls, 1);
    ASSERT_EQ(wiresAtUndo.size(), 1u);
    EXPECT_EQ(wiresAtUndo[0], 0u);  // the snapshot comes before the first wire
    EXPECT_EQ(runEnabled, 1);
    for (Wire* w : Wires()) {
        EXPECT_EQ(w->Section, SectionKind::Circular);
        EXPECT_DOUBLE_EQ(w->A, 0.001);
        EXPECT_GT(w->N, 0);
    }
}

// The counts follow from the grids. A plate of 10 by 10 facets has 11 * 10 + 10 * 11 = 220 edges.
// A sphere with 10 steps from pole to pole and 10 lines has 10 * 10 meridian pieces and 9 * 10 on
// parallels, as the poles have no ring: 190. A cylinder of 5 steps and 20 lines has 5 * 20 + 6 *
// 20 = 220. The patch is absent because its defaults are refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, SurfaceDefaults,
    ::testing::Values(CountCase{"plate", &MakeSurfaceForm<TForm_Plate>, 220},
                      CountCase{"disc", &MakeSurfaceForm<TForm_Disc>, 200},
                      CountCase{"flat_ring", &MakeSurfaceForm<TForm_FlatRing>, 220},
                      CountCase{"cone", &MakeSurfaceForm<TForm_Cone>, 200},
                      CountCase{"truncated_cone", &MakeSurfaceForm<TForm_TruncCone>, 220},
                      CountCase{"cylinder", &MakeSurfaceForm<TForm_Cylinder>, 220},
                      CountCase{"sphere", &MakeSurfaceForm<TForm_Sphere>, 190},
                      CountCase{"paraboloid", &MakeSurfaceForm<TForm_Paraboloid>, 200}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// A refused entry: one message, nothing appended, no undo, dialog open.
struct RefusalCase {
    const char* name;
    Maker make;
    std::function<void(const AnyForm&)> edit;
    const char* message;
    int tab;
};

class SurfaceRefusals : public surfacetest::ModelFixture,
                        public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SurfaceRefusals, ShowTheirMessageAndAppendNothing)
{
    const RefusalCase& c = GetParam();
    const AnyForm f = c.make();
    if (f.frame->Edit_r1)  // the patch has strips only
        f.Set("Edit_r1", "1");
    // Applied after the common radius, so a case can take it back: circular_without_radius sets
    // Edit_r1 to 0 again.
    c.edit(f);
    // Starts from a tab other than the expected one: tab 1 for expected 0, otherwise tab 0. The
    // tab check then passes just when the refusal itself switches tabs.
    f.frame->PageControl1->setCurrentIndex(c.tab == 0 ? 1 : 0);
    f.Ok();
    EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(c.message)});
    ASSERT_FALSE(responder.shown.empty());
    EXPECT_EQ(responder.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(f.frame->PageControl1->currentIndex(), c.tab);
    // No wires and no undo call: the entries are checked before the hook runs and before the first
    // append, so a refused surface leaves neither a partial grid nor an empty undo step.
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
    EXPECT_EQ(undoCalls, 0);
    EXPECT_EQ(runEnabled, 0);
    EXPECT_NE(f.form->result(), mrOk);
}

const char* const kFacets = "Invalid number of facets.";

INSTANTIATE_TEST_SUITE_P(
    Checks, SurfaceRefusals,
    ::testing::Values(
        RefusalCase{"patch_defaults", &MakeSurfaceForm<TForm_Patch>, [](const AnyForm&) {},
                    "Invalid points.", 0},
        RefusalCase{"patch_rectangular_without_thickness", &MakeSurfaceForm<TForm_Patch>,
                    [](const AnyForm& f) {
                        f.Set("Edit_X2", "2");
                        f.Set("Edit_Y2", "2");
                        f.frame->ComboBox_Section->setCurrentIndex(1);
                        f.frame->ComboBox_SectionChange();
                    },
                    "Invalid surface thickness.", 1},
        RefusalCase{"patch_negative_facets", &MakeSurfaceForm<TForm_Patch>,
                    [](const AnyForm& f) {
                        f.Set("Edit_X2", "2");
                        f.Set("Edit_Y2", "2");
                        f.Set("Edit_Ns", "-1");
                    },
                    kFacets, 1},
        RefusalCase{"plate_zero_facets", &MakeSurfaceForm<TForm_Plate>,
                    [](const AnyForm& f) { f.Set("Edit_Np", "0"); }, kFacets, 1},
        RefusalCase{"plate_first_corners_equal", &MakeSurfaceForm<TForm_Plate>,
                    [](const AnyForm& f) { f.Set("Edit_Z2", "0"); }, "Invalid points.", 0},
        RefusalCase{"plate_on_one_line", &MakeSurfaceForm<TForm_Plate>,
                    [](const AnyForm& f) {
                        // With the first two corners at z = 0 and 10, the four corners now sit at
                        // z = 0, 10, 20 and 30 on the z axis. They are all distinct, so comparing
                        // neighbours would miss it; the area is what is zero.
                        f.Set("Edit_Y3", "0");
                        f.Set("Edit_Z3", "20");
                        f.Set("Edit_Y4", "0");
                        f.Set("Edit_Z4", "30");
                    },
                    "Invalid points.", 0},
        RefusalCase{"curved_ring_radii_reversed", &MakeSurfaceForm<TForm_FlatRing>,
                    [](const AnyForm& f) {
                        f.Set("Edit_InnerR", "10");
                        f.Set("Edit_OuterR", "5");
                    },
                    "Invalid inner and outer radii.", 0},
        RefusalCase{"curved_cone_aperture_90", &MakeSurfaceForm<TForm_Cone>,
                    [](const AnyForm& f) { f.Set("Edit_Angle", "90"); }, "Invalid aperture angle.",
                    0},
        RefusalCase{"negative_segments", &MakeSurfaceForm<TForm_Disc>,
                    [](const AnyForm& f) { f.Set("Edit_Nseg", "-1"); },
                    "Invalid number of segments per wire.", 1},
        RefusalCase{"circular_without_radius", &MakeSurfaceForm<TForm_Sphere>,
                    [](const AnyForm& f) { f.Set("Edit_r1", "0"); },
                    "Invalid cross section radius.", 1},
        RefusalCase{"negative_coating", &MakeSurfaceForm<TForm_Cylinder>,
                    [](const AnyForm& f) { f.Set("Edit_Thickness", "-0.1"); },
                    "Invalid coating thickness.", 2},
        // Grids that would hold degenerate wires.
        RefusalCase{"one_line_around_disc", &MakeSurfaceForm<TForm_Disc>,
                    [](const AnyForm& f) { f.Set("Edit_Nphi", "1"); }, kFacets, 1},
        RefusalCase{"one_line_around_sphere", &MakeSurfaceForm<TForm_Sphere>,
                    [](const AnyForm& f) { f.Set("Edit_Nphi", "0.5"); }, kFacets, 1},
        RefusalCase{"one_line_around_paraboloid", &MakeSurfaceForm<TForm_Paraboloid>,
                    [](const AnyForm& f) { f.Set("Edit_Nphi", "1"); }, kFacets, 1},
        RefusalCase{"straight_two_lines_around_cylinder", &MakeSurfaceForm<TForm_Cylinder>,
                    [](const AnyForm& f) {
                        // Straight pieces between two lines would run forth and back over the same
                        // chord and enclose nothing. Three lines are the fewest that form a
                        // polygon.
                        f.Straight();
                        f.Set("Edit_Nphi", "2");
                    },
                    kFacets, 1},
        RefusalCase{"straight_sphere_one_division", &MakeSurfaceForm<TForm_Sphere>,
                    [](const AnyForm& f) {
                        // With one step from pole to pole there is no ring between, so straight
                        // meridians would all coincide on the axis.
                        f.Straight();
                        f.Set("Edit_Ntheta", "1");
                    },
                    kFacets, 1},
        RefusalCase{"straight_cylinder_length_0", &MakeSurfaceForm<TForm_Cylinder>,
                    [](const AnyForm& f) {
                        f.Straight();
                        f.Set("Edit_Length", "0");
                    },
                    "Invalid length.", 0},
        RefusalCase{"straight_disc_radius_0", &MakeSurfaceForm<TForm_Disc>,
                    [](const AnyForm& f) {
                        f.Straight();
                        f.Set("Edit_DiscR", "0");
                    },
                    "Invalid disc radius.", 0},
        RefusalCase{"straight_ring_equal_radii", &MakeSurfaceForm<TForm_FlatRing>,
                    [](const AnyForm& f) {
                        f.Straight();
                        f.Set("Edit_InnerR", "7");
                        f.Set("Edit_OuterR", "7");
                    },
                    "Invalid inner and outer radii.", 0},
        RefusalCase{"straight_cone_aperture_180", &MakeSurfaceForm<TForm_Cone>,
                    [](const AnyForm& f) {
                        // The limit depends on the option: straight cones are refused at 180
                        // degrees, curved ones already at 90, while 89.9 is accepted in a later
                        // test.
                        f.Straight();
                        f.Set("Edit_Angle", "180");
                    },
                    "Invalid aperture angle.", 0},
        RefusalCase{"truncated_cone_aperture_0", &MakeSurfaceForm<TForm_TruncCone>,
                    [](const AnyForm& f) { f.Set("Edit_Angle", "0"); }, "Invalid aperture angle.",
                    0},
        RefusalCase{"straight_truncated_cone_equal_radii", &MakeSurfaceForm<TForm_TruncCone>,
                    [](const AnyForm& f) {
                        f.Straight();
                        f.Set("Edit_TopR", "5");
                    },
                    "Invalid base and top radii.", 0},
        RefusalCase{"straight_paraboloid_focus_0", &MakeSurfaceForm<TForm_Paraboloid>,
                    [](const AnyForm& f) {
                        f.Straight();
                        f.Set("Edit_Focus", "0");
                    },
                    "Invalid focal distance.", 0},
        RefusalCase{"straight_sphere_radius_0", &MakeSurfaceForm<TForm_Sphere>,
                    [](const AnyForm& f) {
                        f.Straight();
                        f.Set("Edit_Radius", "0");
                    },
                    "Invalid radius.", 0},
        RefusalCase{"segments_past_the_model_total", &MakeSurfaceForm<TForm_Cylinder>,
                    [](const AnyForm& f) { f.Set("Edit_Nseg", "20000"); }, kFacets, 1},
        RefusalCase{"wire_count_past_the_model_total", &MakeSurfaceForm<TForm_Plate>,
                    [](const AnyForm& f) {
                        // A 300 by 300 plate has 2 * 300 * 301 = 180600 wires even before segments
                        // are counted. The case above passes the total the other way, with 220
                        // wires of 20000 segments, 4.4 million in all.
                        f.Set("Edit_Np", "300");
                        f.Set("Edit_Ns", "300");
                    },
                    kFacets, 1},
        RefusalCase{"facet_count_past_16_bits", &MakeSurfaceForm<TForm_Disc>,
                    [](const AnyForm& f) { f.Set("Edit_Nr", "65536"); }, kFacets, 1}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

using SurfaceDialogs = surfacetest::ModelFixture;

// The 2 m square is cut into 1 m facets, so strips are 1 m wide. The grid has 3 * 2 + 2 * 3 = 12
// edges, which equals the wire count. The first strip leads from the centre of the first facet,
// (0.5, 0.5), to the middle of its edge at y = 0.
TEST_F(SurfaceDialogs, PatchTwoByTwoMakesOneSegmentFlatStripsOfOneMetre)
{
    TForm_Patch f;
    f.Edit_X2->setText("2");
    f.Edit_Y2->setText("2");
    f.Edit_Np->setText("2");
    f.Edit_Ns->setText("2");
    f.Frame.Button_OK->click();
    ASSERT_EQ(ModelWireList->WireCount(), 12u);
    for (Wire* w : Wires()) {
        EXPECT_EQ(w->Kind, WireKind::Linear);
        EXPECT_EQ(w->N, 1);
        EXPECT_EQ(w->Section, SectionKind::Flat);
        EXPECT_DOUBLE_EQ(w->A, 1.0);
        EXPECT_EQ(w->Start[2], 0.0);
    }
    EXPECT_EQ(Wires()[0]->Start, (Wire::Point3{0.5, 0.5, 0}));
    EXPECT_EQ(Wires()[0]->End, (Wire::Point3{0.5, 0, 0}));
}

TEST_F(SurfaceDialogs, PatchFacetCountOneBecomesAutomaticAndZ2MirrorsZ1)
{
    TForm_Patch f;
    f.Edit_X2->setText("0.1");
    f.Edit_Y2->setText("0.1");
    f.Edit_Np->setText("1");
    // 0.4 is rounded up to 1, and a count of 1 stands for automatic, with at least two facets.
    // Both directions thus end at 2, which gives the same 12 wires as the 2 by 2 patch above.
    f.Edit_Ns->setText("0.4");
    f.Edit_Z1->setText("3");
    EXPECT_EQ(f.Edit_Z2->text(), "3");
    EXPECT_FALSE(f.Edit_Z2->isEnabled());
    f.Frame.Button_OK->click();
    // 0.1 m at 100 MHz is far below a tenth of a wavelength: two facets.
    ASSERT_EQ(ModelWireList->WireCount(), 12u);
    EXPECT_DOUBLE_EQ(Wires()[0]->Start[2], 3.0);
}

// The default plate is a 10 m square in the plane x = 0. The test pins the order and the direction
// of the wires and not just the set of sides: two start at p1 and two end at p3.
TEST_F(SurfaceDialogs, PlateOneByOneAppendsItsSidesInOrder)
{
    TForm_Plate f;
    f.Edit_Np->setText("1");
    f.Edit_Ns->setText("1");
    f.Frame.Edit_r1->setText("1");
    f.Frame.Button_OK->click();
    const auto w = Wires();
    ASSERT_EQ(w.size(), 4u);
    const Wire::Point3 p1{0, 0, 0}, p2{0, 0, 10}, p3{0, 10, 10}, p4{0, 10, 0};
    const std::vector<std::pair<Wire::Point3, Wire::Point3>> want{
        {p1, p2}, {p1, p4}, {p2, p3}, {p4, p3}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(w[k]->Start, want[k].first) << k;
        EXPECT_EQ(w[k]->End, want[k].second) << k;
    }
}

TEST_F(SurfaceDialogs, StraightDiscStandingUpLiesInThePlaneOfItsCentre)
{
    TForm_Disc f;
    f.Frame.ComboBox_Options->setCurrentIndex(1);
    f.Edit_Cx->setText("3");
    f.Edit_Nr->setText("2");
    f.Edit_Nphi->setText("3");
    // Tilting by 90 degrees turns the disc's x axis to -z. The tilt has to be applied before the
    // shift to Cx = 3; in the other order the centre would be turned away from x = 3.
    f.Frame.Edit_Theta->setText("90");
    f.Frame.Edit_r1->setText("1");
    f.Frame.Button_OK->click();
    const auto w = Wires();
    // 3 lines and 2 rings give 2 * 3 spoke pieces and 2 * 3 ring pieces. The pieces at the centre
    // come last in the list.
    ASSERT_EQ(w.size(), 12u);
    for (Wire* x : w) {
        EXPECT_NEAR(x->Start[0], 3.0, 1e-12);
        EXPECT_NEAR(x->End[0], 3.0, 1e-12);
    }
    // The first spoke (A1 of t = 1) runs along -z from ring 1 to ring 2.
    EXPECT_NEAR(w[0]->Start[2], -5.0, 1e-12);
    EXPECT_NEAR(w[0]->End[2], -10.0, 1e-12);
    // The last three wires leave the centre.
    for (std::size_t k = 9; k < 12; ++k)
        EXPECT_EQ(w[k]->Start, (Wire::Point3{3, 0, 0}));
}

TEST_F(SurfaceDialogs, StraightDiscWithOneRingBuildsFiniteNonZeroWires)
{
    TForm_Disc f;
    f.Frame.ComboBox_Options->setCurrentIndex(1);
    // One ring is the smallest grid: 6 spokes from the centre and 6 chords make 12 wires, and
    // there is no inner ring to take a spacing from.
    f.Edit_Nr->setText("1");
    f.Edit_Nphi->setText("6");
    f.Frame.ComboBox_Section->setCurrentIndex(1);
    f.Frame.ComboBox_SectionChange();
    f.Frame.Button_OK->click();
    ASSERT_EQ(ModelWireList->WireCount(), 12u);
    for (Wire* w : Wires()) {
        // A is the strip width computed from the grid. A division by a zero spacing would show up
        // as infinity or NaN, which isfinite catches, while a plain comparison with 0 lets
        // infinity pass.
        EXPECT_TRUE(std::isfinite(w->A));
        EXPECT_GT(w->A, 0);
        EXPECT_GT(w->Length(), 0);
    }
}

TEST_F(SurfaceDialogs, FlatStraightConeVertexPiecesAreHalfTheChordAtRingOne)
{
    TForm_Cone f;
    f.Frame.ComboBox_Options->setCurrentIndex(1);
    f.Frame.ComboBox_Section->setCurrentIndex(1);
    f.Frame.ComboBox_SectionChange();
    f.Frame.Button_OK->click();
    const auto w = Wires();
    ASSERT_EQ(w.size(), 200u);
    // Ring 1 has the radius 2 m; 20 lines around it.
    const double chord = 2 * 2 * std::sin(std::numbers::pi / 20);
    // The vertex pieces are the last 20 wires. A facet there narrows from the chord, 4 * sin(pi /
    // 20) = 0.626 m, to a point, so half the chord, 0.313 m, is its mean width.
    for (std::size_t k = 180; k < 200; ++k) {
        EXPECT_EQ(w[k]->Start, (Wire::Point3{0, 0, 0}));
        EXPECT_NEAR(w[k]->A, chord / 2, 1e-12);
        EXPECT_EQ(w[k]->Section, SectionKind::Flat);
    }
}

TEST_F(SurfaceDialogs, CurvedConeAcceptsAnApertureJustBelowNinety)
{
    TForm_Cone f;
    f.Edit_Angle->setText("89.9");
    f.Frame.Edit_r1->setText("1");
    f.Frame.Button_OK->click();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(ModelWireList->WireCount(), 200u);
}

TEST_F(SurfaceDialogs, CurvedSphereStartsWithAMeridianArcThenAParallelArc)
{
    TForm_Sphere f;
    f.Frame.Edit_r1->setText("1");
    f.Frame.Button_OK->click();
    const auto w = Wires();
    ASSERT_EQ(w.size(), 190u);
    const double d = std::numbers::pi / 180;
    ASSERT_EQ(w[0]->Kind, WireKind::ArcCurve);
    EXPECT_NEAR(Dist(w[0]->Start, {0, 0, 5}), 0, 1e-12);
    EXPECT_NEAR(Dist(w[0]->End, {5 * std::sin(18 * d), 0, 5 * std::cos(18 * d)}), 0, 1e-12);
    // DefiningValues holds the coordinates of the point halfway along the arc. The first meridian
    // piece covers 180 / 10 = 18 degrees from the pole, so this point lies at 9 degrees.
    const auto& m0 = w[0]->DefiningValues;
    ASSERT_EQ(m0.size(), 3u);
    EXPECT_NEAR(m0[0], 5 * std::sin(9 * d), 1e-12);
    EXPECT_NEAR(m0[1], 0, 1e-12);
    ASSERT_EQ(w[1]->Kind, WireKind::ArcCurve);
    // Radius and height of the first ring, 18 degrees from the pole: 1.545 m and 4.755 m. Its 10
    // arcs span 36 degrees each, which puts the middle of the first at 18 degrees.
    const double rho = 5 * std::sin(18 * d);
    const double h = 5 * std::cos(18 * d);
    EXPECT_NEAR(Dist(w[1]->Start, {rho, 0, h}), 0, 1e-12);
    EXPECT_NEAR(Dist({w[1]->DefiningValues[0], w[1]->DefiningValues[1], w[1]->DefiningValues[2]},
                     {rho * std::cos(18 * d), rho * std::sin(18 * d), h}),
                0, 1e-12);
    EXPECT_NEAR(Dist(w[1]->End, {rho * std::cos(36 * d), rho * std::sin(36 * d), h}), 0, 1e-12);
    for (Wire* x : w) {
        EXPECT_NEAR(Dist(x->Start, {0, 0, 0}), 5, 1e-12);
        EXPECT_NEAR(Dist(x->End, {0, 0, 0}), 5, 1e-12);
        ASSERT_EQ(x->DefiningValues.size(), 3u);
        EXPECT_NEAR(
            Dist({x->DefiningValues[0], x->DefiningValues[1], x->DefiningValues[2]}, {0, 0, 0}), 5,
            1e-12);
    }
}

// With focal distance 5 the surface is z = x * x / 20, which gives 0.05 at x = 1 and 0.2 at x = 2.
// A parabola is no circular arc, so the radial piece is a quadratic through three points.
TEST_F(SurfaceDialogs, CurvedParaboloidStartsWithAQuadraticThenARingArc)
{
    TForm_Paraboloid f;
    f.Frame.Edit_r1->setText("1");
    f.Frame.Button_OK->click();
    const auto w = Wires();
    ASSERT_EQ(w.size(), 200u);
    ASSERT_EQ(w[0]->Kind, WireKind::Quadratic);
    const auto* q = static_cast<const Quadratic*>(w[0]);
    EXPECT_NEAR(Dist(q->Start, {0, 0, 0}), 0, 1e-12);
    EXPECT_NEAR(Dist(q->Middle, {1, 0, 0.05}), 0, 1e-12);
    EXPECT_NEAR(Dist(q->End, {2, 0, 0.2}), 0, 1e-12);
    ASSERT_EQ(w[1]->Kind, WireKind::ArcCurve);
    const double d = std::numbers::pi / 180;
    EXPECT_NEAR(Dist(w[1]->Start, {2, 0, 0.2}), 0, 1e-12);
    EXPECT_NEAR(Dist({w[1]->DefiningValues[0], w[1]->DefiningValues[1], w[1]->DefiningValues[2]},
                     {2 * std::cos(9 * d), 2 * std::sin(9 * d), 0.2}),
                0, 1e-12);
    EXPECT_NEAR(Dist(w[1]->End, {2 * std::cos(18 * d), 2 * std::sin(18 * d), 0.2}), 0, 1e-12);
}

TEST_F(SurfaceDialogs, SegmentsPerWireRoundsUpAndZeroCountsEachWire)
{
    {
        TForm_Disc f;
        f.Frame.Edit_r1->setText("1");
        f.Frame.Edit_Nseg->setText("2.3");
        f.Frame.Button_OK->click();
        for (Wire* w : Wires())
            EXPECT_EQ(w->N, 3);
    }
    ModelWireList->Clear();
    TForm_Disc f;
    f.Frame.Edit_r1->setText("1");
    f.Frame.Button_OK->click();
    // With k = 2 * pi / wavelength the formula is ceil(10 * length / wavelength), ten segments per
    // wavelength. At 100 MHz, about 3 m, a 1 m wire gets ceil(3.34) = 4.
    const double k = AppSettings.MaxWaveNumber;
    for (Wire* w : Wires()) {
        double length = Dist(w->Start, w->End);
        if (w->Kind == WireKind::ArcCurve) {
            const Wire::Point3 m{w->DefiningValues[0], w->DefiningValues[1], w->DefiningValues[2]};
            // The two chords through the middle point stand for the arc length. The dialog has to
            // measure in the same way, because near a whole number the true length could round up
            // to another count.
            length = Dist(w->Start, m) + Dist(m, w->End);
        }
        EXPECT_EQ(w->N, static_cast<int>(std::ceil(length * 5 * k / std::numbers::pi)));
    }
}

TEST_F(SurfaceDialogs, CancelAppendsNothingAndBringsTheGeometryTabBack)
{
    TForm_Cylinder f;
    f.Frame.PageControl1->setCurrentIndex(2);
    f.Frame.Button_Cancel->click();
    EXPECT_EQ(f.result(), mrCancel);
    EXPECT_EQ(f.Frame.PageControl1->currentIndex(), 0);
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
    EXPECT_EQ(undoCalls, 0);
}

TEST_F(SurfaceDialogs, ATextThatIsNoNumberIsReportedAndBuildsNothing)
{
    TForm_Sphere f;
    f.Frame.Edit_r1->setText("1");
    f.Frame.Edit_Phi->setText("abc");
    f.Frame.Button_OK->click();
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
    EXPECT_EQ(undoCalls, 0);
}

TEST_F(SurfaceDialogs, SectionChoiceShowsItsControls)
{
    TForm_Disc f;
    SurfaceFrame& s = f.Frame;
    struct Row {
        int item;
        bool r1, r2, w;
    };
    // Item 0 comes last although it is the initial choice: by then the controls have to change
    // back, and the labels checked after the loop are those of the circular section.
    for (const Row r :
         {Row{1, false, false, true}, Row{2, false, true, true}, Row{0, true, false, false}}) {
        s.ComboBox_Section->setCurrentIndex(r.item);
        s.ComboBox_SectionChange();
        // The form is not shown in this test, so isVisible() would be false for every control;
        // isHidden() reports the control's own state.
        EXPECT_EQ(!s.Edit_r1->isHidden(), r.r1) << r.item;
        EXPECT_EQ(!s.Edit_r2->isHidden(), r.r2) << r.item;
        EXPECT_EQ(!s.Label_w->isHidden(), r.w) << r.item;
    }
    EXPECT_EQ(s.Label_r1->text(), "a  [mm]");
    EXPECT_EQ(s.Label_Thickness->text(), "Thickness  [mm]");
    EXPECT_EQ(f.Label_DiscR->text(), "Disc Radius [m]");
    s.ComboBox_res->setCurrentIndex(8);
    s.ComboBox_resChange();
    EXPECT_EQ(s.ComboBox_res->currentText(), "Copper");
    EXPECT_EQ(TextToFloat(s.Edit_res->text()), 1.74e-8);
}

TEST_F(SurfaceDialogs, RectangularStripsCarryTheThicknessAndWidth)
{
    TForm_Cylinder f;
    f.Frame.ComboBox_Section->setCurrentIndex(2);
    f.Frame.ComboBox_SectionChange();
    // Of the section's sizes just the thickness is typed. It ends in B as 2 / 1000 = 0.002 m,
    // while the width A is taken from the grid: 2 * 5 * sin(pi / 20) = 1.564 m along the axis, 2 m
    // on the rings.
    f.Frame.Edit_r2->setText("2");  // millimetres
    f.Frame.Button_OK->click();
    const auto w = Wires();
    ASSERT_EQ(w.size(), 220u);
    EXPECT_EQ(w[0]->Section, SectionKind::Rectangular);
    EXPECT_DOUBLE_EQ(w[0]->B, 0.002);
    // A piece along the axis is as wide as the chord between neighbouring
    // lines, a ring piece as the ring spacing L / N_r.
    EXPECT_NEAR(w[0]->A, 2 * 5 * std::sin(std::numbers::pi / 20), 1e-12);
    EXPECT_NEAR(w[1]->A, 2.0, 1e-12);
}

}  // namespace
