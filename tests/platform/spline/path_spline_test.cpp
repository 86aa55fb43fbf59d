// Bezier paths: sampled length and spacing, points and rotations by distance in every
// end-of-path mode, closest points, and the path-changed notification.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/random/random.h"
#include "support/engine_fixture.h"
#include "support/paths.h"

namespace Pelmora::Platform {
namespace {

using Testing::AddCirclePath;
using Testing::AddLinePath;
using Testing::EngineTest;

// Holds bezier paths to yardsticks of two kinds: closed-form values for circles and straight
// lines, and Testing::ReferencePath, which measures the same anchors separately. Look-ups that
// keep state between calls, the cursor and the path's remembered world pose, are instead compared
// bit for bit with a look-up or a transform calculation that gives the expected pose. The two
// parameterised suites run one body over a table of cases, and their distances are built from the
// measured length of the path, so seams fall where the path really ends. Later tests resample,
// replace and copy paths to show that the samples follow the points and settings they were made
// from.
class PathSplineTest : public EngineTest {};

TEST_F(PathSplineTest, CircleLengthMatchesItsArc) {
  const float r = 10;
  PathSpline* p = AddCirclePath(Make("Circle"), r);
  double arc = Testing::ReferencePath(*p).length();
  EXPECT_NEAR(p->length(), arc, arc * 1e-6) << "sampled length against the bezier's own arc";
  // A circle drawn with four cubic segments strays from the true radius by up to about 0.03
  // percent, which is why this tolerance is 3e-4 while the comparison with the bezier's own arc
  // can be 1e-6.
  EXPECT_NEAR(p->length(), 2 * M_PI * r, 2 * M_PI * r * 3e-4) << "four segments are a near circle";
  for (float d = 0; d < p->length(); d += 0.37f) {
    EXPECT_NEAR(p->GetPointAtDistance(d).magnitude(), r, r * 3e-4) << d;
  }
}

TEST_F(PathSplineTest, VerticesAreEvenlySpaced) {
  PathSpline* p = AddCirclePath(Make("Circle"), 5);
  // N vertices bound N - 1 gaps, so this is the mean gap; it says nothing about single gaps, which
  // the chords below test.
  float step = p->length() / static_cast<float>(p->vertexCount() - 1);
  EXPECT_NEAR(step, p->spacing, p->spacing * 0.05f);
  // Equal distances along the path give (nearly) equal chords everywhere on it.
  for (float d = 0; d + 1 < p->length(); d += 0.77f) {
    // An arc of length 1 on radius 5 spans 0.2 radians, so its chord is 2 * 5 * sin(0.1), about
    // 0.9983. The loop condition keeps both points short of the end, so no wrapping takes part.
    float chord = Vector3::Distance(p->GetPointAtDistance(d), p->GetPointAtDistance(d + 1));
    EXPECT_NEAR(chord, 2 * 5 * std::sin(0.5f / 5), 2e-3f) << d;
  }
}

TEST_F(PathSplineTest, PointAtDistanceFollowsTheEndOfPathMode) {
  PathSpline* p = AddLinePath(Make("Line"), 100);
  // The table below is worked out for a length of exactly 100, so a wrong length stops the test
  // here instead of failing each case.
  ASSERT_NEAR(p->length(), 100, 1e-3);
  struct Case {
    float distance;
    EndOfPathInstruction mode;
    float x;
  };
  // Loop wraps by the length: 125 - 100 = 25 and -25 + 100 = 75. Reverse runs there and back over
  // 200: 125 is 25 into the way back, at 75, while 225 is 25 into the next way out, and -25
  // mirrors at the start to 25. Stop clamps to 0 and 100.
  const Case cases[] = {
      {25, EndOfPathInstruction::Loop, 25},     {125, EndOfPathInstruction::Loop, 25},
      {-25, EndOfPathInstruction::Loop, 75},    {125, EndOfPathInstruction::Reverse, 75},
      {225, EndOfPathInstruction::Reverse, 25}, {-25, EndOfPathInstruction::Reverse, 25},
      {125, EndOfPathInstruction::Stop, 100},   {-5, EndOfPathInstruction::Stop, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(p->GetPointAtDistance(c.distance, c.mode).x, c.x, 1e-3) << c.distance;
  }
  // Forward along +x; backwards while reversing.
  Vector3 ahead = p->GetRotationAtDistance(10) * Vector3::forward();
  EXPECT_NEAR(ahead.x, 1, 1e-4);
  // 150 on a line of 100 is halfway back, at x = 50, so the rotation has to face the direction of
  // travel and not the direction the line was drawn in.
  Vector3 back = p->GetRotationAtDistance(150, EndOfPathInstruction::Reverse) * Vector3::forward();
  EXPECT_NEAR(back.x, -1, 1e-4);
}

TEST_F(PathSplineTest, RotationFacesAlongACircleUnderWorldUp) {
  PathSpline* p = AddCirclePath(Make("Circle"), 10);
  // At (r, 0, 0) a counter-clockwise circle heads toward +z.
  Quaternion q = p->GetRotationAtDistance(0);
  // Forward alone would leave the roll about it free; checking up as well pins the whole rotation.
  Vector3 f = q * Vector3::forward(), up = q * Vector3::up();
  EXPECT_NEAR(f.z, 1, 1e-3);
  EXPECT_NEAR(up.y, 1, 1e-3);
}

TEST_F(PathSplineTest, ClosestPointAndDistanceAlongThePath) {
  GameObject* go = Make("Circle");
  PathSpline* p = AddCirclePath(go, 10, {100, 0, 0});
  // The query lies above and outside the circle around (100, 0, 0), so the nearest point is
  // straight in towards the centre, at z = 10.
  Vector3 closest = p->GetClosestPointOnPath({100, 3, 20});
  EXPECT_NEAR(closest.x, 100, 1e-2);
  EXPECT_NEAR(closest.z, 10, 1e-2);
  // The path starts at +x and heads toward +z, so the point nearest to a query on the +z side is a
  // quarter of the way round, about 15.7.
  float quarter = p->length() / 4;
  EXPECT_NEAR(p->GetClosestDistanceAlongPath({100, 0, 30}), quarter, 1e-2);
  // A round trip from distance to point and back. 0.5 and 62 lie close to the two ends of a path
  // about 62.83 long, yet far enough from the seam that the answer cannot jump to the other end.
  for (float d : {0.5f, 17.0f, 40.0f, 62.0f}) {
    EXPECT_NEAR(p->GetClosestDistanceAlongPath(p->GetPointAtDistance(d)), d, 1e-2) << d;
  }
}

// Points near the path, some on it and some up to a unit off in any direction, against the exact
// closest distance along the bezier; the long loop also tests the length adding up over 6,700
// units of path far from the origin.
struct ClosestCase {
  const char* name;
  std::vector<PathSpline::Anchor> (*anchors)();
  Vector3 origin;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case;
// otherwise it would dump the bytes of the struct.
void PrintTo(const ClosestCase& c, std::ostream* os) { *os << c.name; }

class ClosestDistanceTest : public EngineTest, public ::testing::WithParamInterface<ClosestCase> {};

TEST_P(ClosestDistanceTest, WithinAHundredthOfTheExactValue) {
  const ClosestCase& c = GetParam();
  GameObject* go = Make("Path");
  go->transform()->setPosition(c.origin);
  PathSpline* p = go->AddComponent<PathSpline>();
  p->SetPoints(c.anchors(), true);
  Testing::ReferencePath exact(*p);
  EXPECT_NEAR(p->length(), exact.length(), 1e-3);
  // A fixed seed repeats the same 120 points on each run, so a failure can be reproduced.
  Random::InitState(11);
  for (int i = 0; i < 120; ++i) {
    float along = Random::Range(0.0f, p->length());
    // Every third point, 40 of the 120, stays on the path; the others move by up to 1 on each
    // axis. The braces of the Vector3 below evaluate the three draws from left to right, which
    // keeps their order fixed.
    float off = i % 3 == 0 ? 0.0f : 1.0f;
    Vector3 q = p->GetPointAtDistance(along) +
                Vector3{Random::Range(-off, off), Random::Range(-off, off), Random::Range(-off, off)};
    // The reference works in the path's own space, so the origin is taken off the world point.
    // Subtracting is enough because the object was only moved, neither turned nor scaled.
    double want = exact.ClosestDistance(q - c.origin);
    double got = p->GetClosestDistanceAlongPath(q);
    double error = std::fabs(got - want);
    // With a length of 62.83, an answer of 62.829 where 0.001 is wanted differs by 62.828, but the
    // two places are only 0.002 apart around the loop.
    error = std::min(error, std::fabs(error - exact.length()));  // either side of the loop's seam
    EXPECT_LT(error, 0.01) << "at " << along << " off by up to " << off << ": " << got << " instead of " << want;
  }
}

// The last argument makes the case name part of the test name, so GoogleTest needs these names to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, ClosestDistanceTest,
    ::testing::Values(ClosestCase{"circle", [] { return Testing::CircleAnchors(10); }, {100, 0, 0}},
                      ClosestCase{"long_wavy_loop", Testing::WavyLoopAnchors, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<ClosestCase>& test) { return std::string(test.param.name); });

// A unit's look-up with its cursor and the pose of the path it remembers gives the very bits of
// the plain look-up, whatever distances follow one another: small steps across many turns,
// jumps both ways, the seams of each mode, and beyond where the cursor is used at all.
struct CursorCase {
  const char* name;
  EndOfPathInstruction mode;
  std::function<std::vector<float>(float length)> distances;
  friend void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }
};

class PathCursorTest : public EngineTest, public ::testing::WithParamInterface<CursorCase> {};

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 count as different, and a NaN
// matches only the same NaN pattern, where == would never match it.
std::vector<uint32_t> PoseBits(Vector3 p, Quaternion q) {
  std::vector<uint32_t> bits;
  for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) bits.push_back(std::bit_cast<uint32_t>(f));
  return bits;
}

TEST_P(PathCursorTest, GivesTheBitsOfThePlainLookUp) {
  const CursorCase& c = GetParam();
  GameObject* go = Make("Circle");
  PathSpline* p = AddCirclePath(go, 10, {3, 0, -7});
  // One cursor lives through the whole sequence, so each look-up starts from what the previous
  // distance left in it. A cursor made inside the loop would leave that state untested.
  PathCursor cursor;
  // Counts look-ups so that the object moves just before the 50th, when the cursor has already
  // served 49 at the old place. Seams gives 104 distances, so no case ends before the move.
  int i = 0;
  for (float d : c.distances(p->length())) {
    // Halfway, the path's object moves.
    if (++i == 50) go->transform()->setPosition({-40, 2, 5});
    Vector3 expectedPoint, point;
    Quaternion expectedRotation, rotation;
    p->GetPointAndRotationAtDistance(d, c.mode, expectedPoint, expectedRotation);
    p->GetPointAndRotationAtDistance(d, c.mode, point, rotation, cursor);
    // An assertion rather than an expectation, since one bad cursor state could otherwise fail
    // thousands of later distances.
    ASSERT_EQ(PoseBits(point, rotation), PoseBits(expectedPoint, expectedRotation)) << "distance " << d;
  }
}

// A path keeps its world pose between look-ups: whatever changes above it, a look-up gives what
// its transform's own TransformPoint and rotation make of the local place, bit for bit.
TEST_F(PathSplineTest, KeptWorldPoseFollowsEveryChangeAbove) {
  GameObject* top = Make("Top");
  GameObject* middle = Make("Middle");
  GameObject* go = Make("Path");
  middle->transform()->SetParent(top->transform());
  go->transform()->SetParent(middle->transform());
  top->transform()->setLocalPosition({90.7f, 0, 13.3f});
  middle->transform()->setLocalPosition({0.1f, 4, -0.3f});
  PathSpline* p = AddCirclePath(go, 10, {3, 0, -7});
  // The same path as a root at the origin: its look-up is the local place and turn.
  PathSpline* local = Make("Local")->AddComponent<PathSpline>();
  // Takes the same anchors under a transform that changes nothing, which gives the local pose that
  // the expected world pose is built from below.
  local->SetPoints(p->anchors(), true);

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  GameObject* other = Make("Other");
  other->transform()->setPosition({-5, 0, 0});
  // The changes add up: none is undone before the next, so the order of the entries matters. The
  // first entry changes nothing and lets the look-ups run once, so that the later changes meet a
  // pose already kept.
  const Case cases[] = {
      {"nothing", [] {}},
      {"the top moves",
       [&] {
         top->transform()->setPosition({-12.5f, 1, 7});
       }},
      {"the middle moves",
       [&] {
         middle->transform()->setLocalPosition({3, -1, 0.25f});
       }},
      {"the middle turns", [&] { middle->transform()->setLocalRotation(Quaternion::Euler(0, 35, 0)); }},
      {"the middle turns back", [&] { middle->transform()->setRotation(Quaternion::identity()); }},
      {"the top scales",
       [&] {
         top->transform()->setLocalScale({2, 2, 2});
       }},
      {"the top scales back",
       [&] {
         top->transform()->setLocalScale({1, 1, 1});
       }},
      {"the path is moved under another parent", [&] { go->transform()->SetParent(other->transform()); }},
      {"back under the middle", [&] { go->transform()->SetParent(middle->transform(), false); }},
      {"the top's position written as a field (as a copy or a load does)",
       [&] {
         // Writes through the raw pointer handed to the visitor, so no setter of the transform
         // runs and the kept pose cannot depend on one to learn of the change. The cast holds only
         // while the field of this name is a Vector3.
         struct Writer : FieldVisitor {
           void Visit(const char* name, FieldRef f) override {
             if (std::string(name) == "localPosition") *static_cast<Vector3*>(f.ptr) = {7, 7, 7};
           }
         } writer;
         top->transform()->DeclareFields(writer);
       }},
      {"the path moves",
       [&] {
         go->transform()->setLocalPosition({1, 2, 3});
       }},
  };
  // Shared by all the cases, so at the start of each one it still remembers the pose from before
  // the change.
  PathCursor cursor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const Transform* t = go->transform();
    for (float d : {0.0f, 7.5f, 31.4f, 50.0f}) {
      Vector3 at, point;
      Quaternion turn, rotation;
      local->GetPointAndRotationAtDistance(d, EndOfPathInstruction::Loop, at, turn);
      Quaternion world = t->rotation();
      // An identity rotation is left out of the product because multiplying by it can turn -0.0
      // into 0.0, which is equal as a number but not in its bits.
      const auto expected = PoseBits(t->TransformPoint(at), world == Quaternion::identity() ? turn : world * turn);
      // The cursor look-up goes first, so at the first distance of a case it is the first look-up
      // on this path since the change, before a plain one could refresh anything.
      p->GetPointAndRotationAtDistance(d, EndOfPathInstruction::Loop, point, rotation, cursor);
      EXPECT_EQ(PoseBits(point, rotation), expected) << "with its cursor, at " << d;
      p->GetPointAndRotationAtDistance(d, EndOfPathInstruction::Loop, point, rotation);
      EXPECT_EQ(PoseBits(point, rotation), expected) << "at " << d;
      EXPECT_EQ(PoseBits(p->GetPointAtDistance(d), p->GetRotationAtDistance(d)), expected) << "apart, at " << d;
    }
  }
}

// Each value is computed from its index instead of adding the step repeatedly, so rounding errors
// do not pile up over thousands of steps.
std::vector<float> Walk(float from, float step, int count) {
  std::vector<float> d;
  for (int i = 0; i < count; ++i) d.push_back(from + step * static_cast<float>(i));
  return d;
}

std::vector<float> Seams(float length) {
  std::vector<float> d;
  // The multiples are whole turns. 16777216 is 2^24, beyond which a float can no longer hold every
  // whole number, so the last entries cover turn counts where counting in floats loses single
  // turns.
  for (float k : {0.0f, 1.0f, 2.0f, 3.0f, 7.0f, 1000.0f, 16777215.0f, 16777216.0f, 3e7f}) {
    float at = k * length;
    // Takes the seam, its neighbouring floats on both sides and a small step either way. For the
    // largest multiples 0.05 is less than the gap between floats, so those entries repeat the seam
    // itself.
    for (float x : {at, std::nextafter(at, 0.0f), std::nextafter(at, 1e30f), at + 0.05f, at - 0.05f}) d.push_back(x);
  }
  // Adding the length to -1e-30 rounds to the length itself, so a wrapped distance can land
  // exactly on the end instead of just before it.
  for (float x : {-0.0f, -1e-30f, -0.01f, -length, -5.5f * length, 1e30f, -1e30f}) d.push_back(x);
  // Back and forth over the same seams again, and every value after a far jump.
  std::vector<float> again(d.rbegin(), d.rend());
  // The reversed copy is made first because a vector must not insert a range of its own elements.
  // The 52 values become 104, with the last one standing twice in a row at the turn.
  d.insert(d.end(), again.begin(), again.end());
  return d;
}

// The small steps cover about 250 units, nearly four turns of the circle. Near 987654 neighbouring
// floats are 0.0625 apart, so LoopFarAlong advances by the smallest step a float can make there.
const CursorCase kCursorCases[] = {
    {"LoopSmallStepsOverManyTurns", EndOfPathInstruction::Loop, [](float) { return Walk(0, 0.0417f, 6000); }},
    {"LoopFarAlong", EndOfPathInstruction::Loop, [](float) { return Walk(987654.3f, 0.0625f, 600); }},
    {"LoopSeams", EndOfPathInstruction::Loop, Seams},
    {"ReverseSmallSteps", EndOfPathInstruction::Reverse, [](float) { return Walk(0, 0.0417f, 6000); }},
    {"ReverseSeams", EndOfPathInstruction::Reverse, Seams},
    {"StopSeams", EndOfPathInstruction::Stop, Seams},
};

INSTANTIATE_TEST_SUITE_P(Modes, PathCursorTest, ::testing::ValuesIn(kCursorCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PathSplineTest, ReplacingThePointsNotifies) {
  PathSpline* p = AddCirclePath(Make("Circle"), 10);
  int changed = 0;
  Subscription listening = p->pathChanged.Add([&] { ++changed; });
  p->SetPoints(Testing::CircleAnchors(20), true);
  // The listener was added after the first points were set, so exactly one call belongs to the
  // replacement. The length check then shows the new samples in use: about 125.7 instead of 62.8.
  EXPECT_EQ(changed, 1);
  EXPECT_NEAR(p->length(), 2 * M_PI * 20, 0.1);
}

// Sampling the same points again gives the same path bit for bit (a later scene build reuses an
// earlier one's vertices), and every input of the sampling tells two paths apart.
TEST_F(PathSplineTest, SamplingAgainKeepsToItsOwnPoints) {
  const std::vector<PathSpline::Anchor> circle = Testing::CircleAnchors(10);
  PathSpline* first = Make("First")->AddComponent<PathSpline>();
  first->SetPoints(circle, true);
  PathSpline* again = Make("Again")->AddComponent<PathSpline>();
  again->SetPoints(circle, true);
  ASSERT_EQ(again->vertexCount(), first->vertexCount());
  EXPECT_EQ(std::bit_cast<uint32_t>(again->length()), std::bit_cast<uint32_t>(first->length()));
  // 100.5 lies beyond the end of a path about 62.83 long, so in Reverse it falls on the way back,
  // at about 25.2.
  for (float d : {0.0f, 1.3f, 17.77f, 40.0f, 62.8f, 100.5f}) {
    EXPECT_EQ(again->GetPointAtDistance(d), first->GetPointAtDistance(d)) << d;
    EXPECT_EQ(again->GetRotationAtDistance(d, EndOfPathInstruction::Reverse),
              first->GetRotationAtDistance(d, EndOfPathInstruction::Reverse))
        << d;
  }
  EXPECT_EQ(again->GetClosestDistanceAlongPath({3, 0, 9}), first->GetClosestDistanceAlongPath({3, 0, 9}));

  struct Case {
    const char* name;
    std::function<void(PathSpline&, std::vector<PathSpline::Anchor>&, bool&)> change;
  };
  // Each entry alters one input and leaves the rest as in the circle. The indices 1 and 3 rely on
  // the circle having at least four anchors.
  const Case cases[] = {
      {"open", [](PathSpline&, std::vector<PathSpline::Anchor>&, bool& closed) { closed = false; }},
      {"spacing", [](PathSpline& p, std::vector<PathSpline::Anchor>&, bool&) { p.spacing = 0.25f; }},
      {"handle", [](PathSpline&, std::vector<PathSpline::Anchor>& a, bool&) { a[1].handleOut.x *= 1.5f; }},
      {"anchor", [](PathSpline&, std::vector<PathSpline::Anchor>& a, bool&) { a[3].position.z -= 2; }},
      {"one anchor fewer", [](PathSpline&, std::vector<PathSpline::Anchor>& a, bool&) { a.pop_back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathSpline* other = Make(c.name)->AddComponent<PathSpline>();
    // A fresh copy for each case keeps one change from leaking into the next and leaves the circle
    // intact for the resampling below.
    std::vector<PathSpline::Anchor> anchors = circle;
    bool closed = true;
    // Runs before SetPoints so that a changed spacing counts in the sampling, just like changed
    // anchors.
    c.change(*other, anchors, closed);
    other->SetPoints(anchors, closed);
    // Either difference is enough: a finer spacing shows mainly in the number of vertices, while a
    // moved anchor or handle alters the length.
    EXPECT_TRUE(other->length() != first->length() || other->vertexCount() != first->vertexCount());
    // And the circle sampled once more is still the circle.
    PathSpline* circleAgain = Make("Circle again")->AddComponent<PathSpline>();
    circleAgain->SetPoints(circle, true);
    EXPECT_EQ(circleAgain->vertexCount(), first->vertexCount());
    EXPECT_EQ(circleAgain->GetPointAtDistance(33.3f), first->GetPointAtDistance(33.3f));
  }
}

// A copy made with Instantiate is the same path: its anchors, whether it is closed, its spacing.
TEST_F(EngineTest, CopiedPathIsTheSamePath) {
  struct Case {
    const char* name;
    PathSpline* original;
  };
  PathSpline* line = AddLinePath(Make("Line"), 12);
  line->spacing = 0.25f;
  // Setting the points again samples the line with the new spacing, so the original's vertices
  // agree with the setting that the copy receives.
  line->SetPoints(line->anchors(), false);
  // The two paths differ in both closedness and spacing, so a copy that fell back to a fixed value
  // for either would fail in one of the cases.
  const Case cases[] = {{"closed circle", AddCirclePath(Make("Circle"), 10, {3, 0, 4})}, {"open line", line}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* copy = Instantiate(c.original->gameObject())->GetComponent<PathSpline>();
    ASSERT_NE(copy, nullptr);
    // Stops the test on a different size, because the loop below indexes both lists by the size of
    // the copy.
    ASSERT_EQ(copy->anchors().size(), c.original->anchors().size());
    for (size_t i = 0; i < copy->anchors().size(); ++i) {
      EXPECT_EQ(copy->anchors()[i].position, c.original->anchors()[i].position) << i;
      EXPECT_EQ(copy->anchors()[i].handleIn, c.original->anchors()[i].handleIn) << i;
      EXPECT_EQ(copy->anchors()[i].handleOut, c.original->anchors()[i].handleOut) << i;
    }
    EXPECT_EQ(copy->isClosed(), c.original->isClosed());
    EXPECT_EQ(copy->spacing, c.original->spacing);
    // Equal fields alone would not show that the copy can be used; its vertices, length and a
    // point along it show that it has been sampled too.
    EXPECT_EQ(copy->vertexCount(), c.original->vertexCount());
    EXPECT_FLOAT_EQ(copy->length(), c.original->length());
    float d = c.original->length() * 0.3f;
    EXPECT_EQ(copy->GetPointAtDistance(d, EndOfPathInstruction::Stop),
              c.original->GetPointAtDistance(d, EndOfPathInstruction::Stop));
  }
}

}  // namespace
}  // namespace Pelmora::Platform
