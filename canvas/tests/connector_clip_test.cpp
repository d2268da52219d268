/*
 * Tests the clipping of connectors to a visible box: straight segments, dashes and Bezier curves.
 * Clip results are spans of the curve parameter, where 0 is the start and 1 the end. Apart from
 * the segment cases, which have spans worked out by hand, each result is compared with a slower
 * computation over the whole line or curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ombrix/canvas/connector_clip.hpp"
#include "ombrix/canvas/connector_geometry.hpp"

namespace connector_clip_test {

using namespace ombrix::canvas;

namespace {

// A surface of 1000 × 800 pixels at the origin.
const ClipBox kBox{{0, 0}, {1000, 800}};

// Relies on clip_segment itself, so the dash test below is only as good as the segment test that
// comes first.
bool meets(const Segment& s, const ClipBox& box) {
    return clip_segment(s.from, s.to, box).has_value();
}

}  // namespace

TEST(ConnectorClipTest, ClipSegment) {
    // The spans follow from the distances: going from x = -1000 to 2000, the box begins after 1000
    // of 3000 units and ends after 2000, giving 1/3 to 2/3. The segment beside the corner reaches
    // y = 0 only at x = 1100, already past the right edge. A segment of length zero keeps the full
    // span if its point is inside.
    struct Case {
        const char* name;
        Point a;
        Point b;
        std::optional<ParamSpan> expected;
    } cases[] = {
        {"inside", {10, 10}, {990, 790}, ParamSpan{0, 1}},
        {"across the width", {-1000, 400}, {2000, 400}, ParamSpan{1.0f / 3, 2.0f / 3}},
        {"from inside out", {500, 400}, {500, 1200}, ParamSpan{0, 0.5f}},
        {"from outside in", {500, -800}, {500, 400}, ParamSpan{2.0f / 3, 1}},
        {"diagonal through a corner", {-100, -100}, {100, 100}, ParamSpan{0.5f, 1}},
        {"passing above", {-100, -5}, {1100, -5}, std::nullopt},
        {"passing beside a corner", {900, -200}, {1200, 100}, std::nullopt},
        {"a point inside", {3, 4}, {3, 4}, ParamSpan{0, 1}},
        {"a point outside", {-3, 4}, {-3, 4}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = clip_segment(c.a, c.b, kBox);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got) continue;
        EXPECT_NEAR(got->from, c.expected->from, 1e-5) << c.name;
        EXPECT_NEAR(got->to, c.expected->to, 1e-5) << c.name;
    }
}

// The dashes within the box are exactly the dashes of the whole segment
// that meet it, wherever the segment lies.
TEST(ConnectorClipTest, DashesWithinAreTheWholeSegmentsDashesThatShow) {
    struct Case {
        const char* name;
        Point from;
        Point to;
    } cases[] = {
        {"short, inside", {10, 10}, {60, 10}},
        {"long, across", {-30000, 400}, {31000, 400}},
        {"long, ending inside", {500, -40000}, {500, 300}},
        {"long, starting inside", {500, 300}, {500, 40000}},
        {"long diagonal", {-20000, -15000}, {21000, 16000}},
        {"long, missing", {-30000, 900}, {31000, 900}},
        {"backwards", {31000, 400}, {-30000, 400}},
    };
    for (const Case& c : cases) {
        std::vector<Segment> expected;
        for (const Segment& dash : dashed_segment_pieces(c.from, c.to)) {
            if (meets(dash, kBox)) expected.push_back(dash);
        }
        // The comparison is exact in order and coordinates, so the dash pattern must be counted
        // from the segment's start and not from the edge of the box. Otherwise dashes would slide
        // along the line as the view moves.
        EXPECT_EQ(dashed_segment_pieces_within(c.from, c.to, kBox), expected) << c.name;
    }
}

TEST(ConnectorClipTest, SubCurveFollowsTheCurve) {
    const CurvePoints curve{{-5000, 100}, {2000, 100}, {-1000, 700}, {6000, 700}};
    // The spans include the whole curve, both ends, a middle part and an empty span, which must
    // collapse to a single point.
    for (ParamSpan span : {ParamSpan{0, 1}, ParamSpan{0, 0.25f}, ParamSpan{0.4f, 0.6f},
                           ParamSpan{0.75f, 1}, ParamSpan{0.5f, 0.5f}}) {
        CurvePoints part = sub_curve(curve, span);
        for (float s : {0.0f, 0.3f, 0.5f, 1.0f}) {
            Point got = bezier_point(part, s);
            // A position s on the part maps linearly to the whole curve: for the span 0.4 to 0.6,
            // s = 0.3 is 0.4 + 0.3 * 0.2 = 0.46.
            Point want = bezier_point(curve, span.from + s * (span.to - span.from));
            std::string what = std::to_string(span.from) + ".." + std::to_string(span.to) + " at " +
                               std::to_string(s);
            EXPECT_NEAR(got.x, want.x, 0.05) << what;
            EXPECT_NEAR(got.y, want.y, 0.05) << what;
        }
    }
}

// Every point of the curve inside the box lies in a stretch; a curve far
// longer than the box keeps only a small part of itself.
TEST(ConnectorClipTest, CurveSpansHoldWhatShows) {
    struct Case {
        const char* name;
        CurvePoints curve;
        float most_kept;  // the largest share of [0, 1] the stretches may cover
    } cases[] = {
        {"inside", {{10, 10}, {400, 10}, {600, 700}, {990, 700}}, 1.0f},
        {"across the board", {{-40000, 100}, {-20000, 100}, {20000, 700}, {40000, 700}}, 0.05f},
        {"down the board", {{500, -30000}, {500, -10000}, {300, 10000}, {300, 30000}}, 0.05f},
        {"ending inside", {{-40000, -20000}, {-22000, -20000}, {-17000, 400}, {500, 400}}, 0.1f},
        {"passing by", {{-40000, 900}, {-20000, 900}, {20000, 950}, {40000, 950}}, 0.0f},
        {"looping through", {{-9000, 200}, {12000, 200}, {-12000, 600}, {9000, 600}}, 0.4f},
    };
    for (const Case& c : cases) {
        auto spans = curve_spans_within(c.curve, kBox);
        float kept = 0.0f;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            EXPECT_LE(spans[k].from, spans[k].to) << c.name;
            if (k > 0) {
                // The comparison is strict, so stretches that touch must have been merged into
                // one.
                EXPECT_LT(spans[k - 1].to, spans[k].from) << c.name << " in order, apart";
            }
            kept += spans[k].to - spans[k].from;
        }
        // The two checks hold each other in place: this limit rejects an answer that simply keeps
        // the whole curve, and the sampling below rejects one that leaves out something visible.
        EXPECT_LE(kept, c.most_kept) << c.name;
        constexpr int kSamples = 20000;
        for (int i = 0; i <= kSamples; ++i) {
            float t = static_cast<float>(i) / kSamples;
            if (!kBox.contains(bezier_point(c.curve, t))) continue;
            bool held = false;
            for (ParamSpan s : spans) held = held || (t >= s.from && t <= s.to);
            EXPECT_TRUE(held) << c.name << ": t = " << t << " shows but is left out";
            // One report for each curve is enough; a missing stretch could otherwise fail at
            // thousands of samples.
            if (!held) break;
        }
    }
}

}  // namespace connector_clip_test
