// A host with terrain of its own (the later releases, their terrain on)
// rests each touchdown point at the mean radius plus its elevation there.
// Through the core and the real collision module a vessel rests on our
// terrain wherever the provider has data, above, at or below the host's,
// and on the host's where it has none: never lifted by both.
#include <cmath>
#include <ostream>

#include "quarrix/terrain_api.h"
#include "staged_tree.h"

namespace {

const double kRadius = 1737400.0;
// The origin's height above the plane of the stand-in's default points.
const double kPlaneHeight = 2.0;

double flatHostTerrain(void* context, OBJHANDLE, double, double) { return *static_cast<const double*>(context); }

struct RestCase {
    const char* why;
    double host;    // the host's own elevation everywhere (0: its terrain off)
    bool ours;      // the provider has data
    double height;  // our terrain with data, m above the mean radius
    bool landing;   // in flight above the ground at the start, else landed
    int restson;
};

void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.why << (c.landing ? ", landing" : ", landed");
}

class HostTerrain : public StagedTree, public ::testing::WithParamInterface<RestCase> {
protected:
    void SetUp() override {
        StagedTree::SetUp();
        host_ = GetParam().host;
        if (host_ != 0.0) qxhost::setHostTerrain(&flatHostTerrain, &host_);
        body = qxhost::addBody(qxhost::makeBodyDesc("Moon", kRadius, 7.342e22));
        ASSERT_NE(nullptr, body);
        vessel = qxhost::addVessel(landedLander(body));
        ASSERT_NE(nullptr, vessel);
        install("modules/collision.dll", "collision.dll");
        install("providers/test/relivex.dll", "relivex.dll");
    }

    // The vessel lifted straight up by dz metres, at rest, in free flight.
    void lift(double dz) {
        qxhost::VesselDesc d;
        ASSERT_TRUE(qxhost::getVessel(vessel, &d));
        const double r = std::sqrt(d.rpos.x * d.rpos.x + d.rpos.y * d.rpos.y + d.rpos.z * d.rpos.z);
        d.status = 0;
        d.rpos = {d.rpos.x * (r + dz) / r, d.rpos.y * (r + dz) / r, d.rpos.z * (r + dz) / r};
        d.rvel = {0, 0, 0};
        d.vrot = {0, 0, 0};
        ASSERT_TRUE(qxhost::setVessel(vessel, d));
    }

    double host_ = 0.0;
    OBJHANDLE body = nullptr;
    OBJHANDLE vessel = nullptr;
};

TEST_P(HostTerrain, AVesselRestsOnOurTerrainWhereWeHaveDataAndOnTheHostsWhereNot) {
    const RestCase c = GetParam();
    ASSERT_GE(loadCore(), 0);
    if (c.ours) {
        setProviderAnswer(kRadius + c.height);
    } else {
        // No answer in any direction.
        callModule<void(QX_CDECL*)(double, double, double, double)>("modules\\relivex.dll", "rlvtestsetnodata",
                                                                    1.0, 0.0, 0.0, -2.0);
    }
    const double ground = c.ours ? c.height : c.host;
    // The host put the landed vessel on its own ground.
    EXPECT_NEAR(c.host + kPlaneHeight, qxhost::vesselAltitude(vessel), 1e-6);
    if (c.landing) lift(ground - c.host + 20.0);

    qxhost::runSteps(100, 0.1);
    EXPECT_NEAR(ground + kPlaneHeight, qxhost::vesselAltitude(vessel), 0.05) << "our terrain " << c.height
                                                                             << ", the host's " << c.host;
    qxhost::VesselDesc d;
    ASSERT_TRUE(qxhost::getVessel(vessel, &d));
    EXPECT_EQ(1, d.status) << "resting";

    qxtContactState state{};
    state.size = sizeof state;
    ASSERT_EQ(QXT_OK, callCollision<qxtVSGetContactStateFn>("VSGetContactState", vessel, &state));
    EXPECT_EQ(c.restson, state.restson);
    // The terrain the API gives stays ours: none without data.
    for (const qxtContactPoint& p : state.points) {
        EXPECT_EQ(c.ours ? 1 : 0, p.hasdata);
        EXPECT_NEAR(c.ours ? c.height : 0.0, p.terrain, 1e-9);
    }
}

const RestCase kRests[] = {
    {"host terrain off, ours above the sphere", 0.0, true, 30.0, false, QXT_RESTS_OURS},
    {"host terrain off, ours above the sphere", 0.0, true, 30.0, true, QXT_RESTS_OURS},
    {"host terrain off, ours at the sphere", 0.0, true, 0.0, false, QXT_RESTS_OURS},
    {"host terrain off, ours at the sphere", 0.0, true, 0.0, true, QXT_RESTS_OURS},
    {"host terrain off, ours below the sphere", 0.0, true, -40.0, false, QXT_RESTS_OURS},
    {"host terrain off, ours below the sphere", 0.0, true, -40.0, true, QXT_RESTS_OURS},
    {"host terrain off, no data of ours", 0.0, false, 0.0, false, 0},
    {"host terrain off, no data of ours", 0.0, false, 0.0, true, 0},
    {"host terrain on, ours higher", 200.0, true, 230.0, false, QXT_RESTS_OURS},
    {"host terrain on, ours higher", 200.0, true, 230.0, true, QXT_RESTS_OURS},
    {"host terrain on, ours equal", 200.0, true, 200.0, false, QXT_RESTS_OURS},
    {"host terrain on, ours equal", 200.0, true, 200.0, true, QXT_RESTS_OURS},
    {"host terrain on, ours lower", 200.0, true, 160.0, false, QXT_RESTS_OURS},
    {"host terrain on, ours lower", 200.0, true, 160.0, true, QXT_RESTS_OURS},
    {"host terrain on, ours below its sphere", -50.0, true, -80.0, false, QXT_RESTS_OURS},
    {"host terrain on, ours below its sphere", -50.0, true, -80.0, true, QXT_RESTS_OURS},
    {"host terrain on, no data of ours", 200.0, false, 0.0, false, QXT_RESTS_HOST},
    {"host terrain on, no data of ours", 200.0, false, 0.0, true, QXT_RESTS_HOST},
};

INSTANTIATE_TEST_SUITE_P(Table, HostTerrain, ::testing::ValuesIn(kRests));

}  // namespace
