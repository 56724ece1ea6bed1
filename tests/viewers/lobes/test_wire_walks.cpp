// The walks along a wire's parameter end by their count: a damaged plot
// file's wire whose parameter lies where a single-precision step does not
// move it is drawn, not walked for good.
#include "lobes_test_support.h"

#include "model/Helix.h"
#include "model/Linear.h"
#include "viewers/lobes/SceneDraw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(WireWalks, AParameterNoStepMovesStillEndsTheWire)
{
    struct Case {
        const char* name;
        double t0, t1, step;
        bool currents;
    };
    for (const Case c : {
             Case{"helix far from zero", 1e9, 1e9 + 100.0, 5.0, false},
             Case{"helix far from zero, coloured", 1e9, 1e9 + 100.0, 5.0, true},
             Case{"helix at a tiny step", 0.0, 1.0, 1e-30, true},
             Case{"helix near the float limit", 3e38, 3.2e38, 1e37, true},
         }) {
        auto helix = std::make_unique<Helix>();
        helix->SetSectionAndMaterial(1, SectionKind::Circular, 0.002, 0, 0, 1, 1, 0);
        helix->SetByStartRadiusPitchTurns(0, 0, 0, 0.5, 0.1, 2.0, 0.0, 0.0, 0.0, true);
        helix->T0 = c.t0;
        helix->T1 = c.t1;
        helix->Step = c.step;
        const std::vector<float> values(helix->N, 0.5f);
        WireDrawArgs args;
        if (c.currents)
            args.values = &values;
        RecordingScene rec;
        DrawWire(rec, *helix, 0, args);
        std::size_t vertices = 0;
        for (const auto& call : rec.calls)
            vertices += call.op == "Vertex3f" ? 1 : 0;
        // Every walk is counted: at most 200,000 points each, a few walks
        // for the one segment.
        EXPECT_LE(vertices, 8u * 200000u) << c.name;
        EXPECT_GT(vertices, 0u) << c.name;
    }
}
