// The bridge table as the core fills it, slot by slot by raw index 0-113,
// against the slot list written out here on its own (not from the table's
// declaration): a function stored one slot off, or two functions of one
// signature swapped, fail here though both still build.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "body_axes.h"
#include "bridge_fill.h"
#include "debug_string.h"
#include "orbiter/orbiter_sdk.h"
#include "vessel_creation.h"
#include "vessel_out_params.h"
#include "vessel_passthrough.h"
#include "vessel_status.h"

namespace {

// Function and address go together: the two macros below set both for a filled slot and both to
// null for an empty one. The tests ask function == nullptr to tell the two kinds apart.
struct Slot {
    int number;
    const char* function;  // null: the slot stays null
    // Held as a plain data pointer so that functions of unlike signatures fit in one array and
    // compare with the raw slots.
    const void* address;
};

// Fn is deduced with its full signature, so a row needs no cast. An overloaded name would not
// build here, because &fn alone would not pick one of the overloads.
template <typename Fn>
const void* addressOf(Fn* fn) {
    // Turning a function pointer into a data pointer needs a platform where both have the same
    // size, as on Windows. The slot count check in the fill test leans on the same thing.
    return reinterpret_cast<const void*>(fn);
}

// #fn keeps the function's name as text next to its address, so a failure can say which function
// was expected and which was found.
#define QX_SLOT(n, fn) Slot{n, #fn, addressOf(&fn)}
#define QX_NULL_SLOT(n) Slot{n, nullptr, nullptr}

// Slot number, then the function the host's slot list puts there.
const Slot kSlots[] = {
    QX_SLOT(0, setDebugString),
    QX_SLOT(1, oapiGetSize),
    QX_SLOT(2, oapiGetMass),
    QX_SLOT(3, oapiGetObjectName),
    QX_SLOT(4, oapiGetHeading),
    QX_SLOT(5, oapiGetFocusHeading),
    QX_SLOT(6, oapiGetAltitude),
    QX_SLOT(7, oapiGetFocusAltitude),
    QX_SLOT(8, oapiGetTimeAcceleration),
    QX_SLOT(9, oapiGetEquPos),
    QX_SLOT(10, oapiGetFocusEquPos),
    QX_SLOT(11, oapiCameraAperture),
    QX_SLOT(12, oapiCameraGlobalPos),
    QX_SLOT(13, oapiCameraGlobalDir),
    QX_SLOT(14, oapiCameraTarget),
    QX_SLOT(15, oapiGetGbodyByIndex),
    QX_SLOT(16, oapiGetGbodyByName),
    QX_SLOT(17, oapiGetGlobalPos),
    QX_SLOT(18, oapiGetGlobalVel),
    QX_SLOT(19, oapiGetObjectCount),
    QX_SLOT(20, oapiGetObjectByIndex),
    QX_SLOT(21, oapiGetPlanetAtmConstants),
    QX_SLOT(22, oapiGetPlanetAtmParams),
    QX_SLOT(23, oapiGetObjectType),
    QX_SLOT(24, oapiGetFocusObject),
    QX_SLOT(25, oapiGetBaseCount),
    QX_SLOT(26, oapiGetBaseByIndex),
    QX_SLOT(27, oapiGetSimTime),
    QX_SLOT(28, oapiGetSimMJD),
    QX_NULL_SLOT(29),
    QX_SLOT(30, oapiCameraMode),
    QX_SLOT(31, oapiGetRotationMatrix),
    QX_NULL_SLOT(32),
    QX_SLOT(33, oapiPlanetHasAtmosphere),
    QX_NULL_SLOT(34),
    QX_SLOT(35, oapiGetVesselInterface),
    QX_SLOT(36, oapiGetFocusInterface),
    QX_SLOT(37, oapiDeleteMesh),
    QX_SLOT(38, oapiMeshGroupCount),
    QX_NULL_SLOT(39),
    QX_NULL_SLOT(40),
    QX_SLOT(41, oapiCameraInternal),
    QX_SLOT(42, oapiCockpitMode),
    QX_SLOT(43, oapiGetTextureHandle),
    QX_SLOT(44, oapiWriteScenario_string),
    QX_SLOT(45, oapiReadScenario_nextline),
    QX_SLOT(46, oapiGetDC),
    QX_SLOT(47, oapiReleaseDC),
    QX_SLOT(48, oapiSetFocusObject),
    QX_SLOT(49, oapiGetObjectByName),
    QX_SLOT(50, oapiGetEmptyMass),
    QX_SLOT(51, oapiSetTimeAcceleration),
    QX_SLOT(52, oapiGetVesselCount),
    QX_SLOT(53, oapiGetVesselByIndex),
    QX_SLOT(54, oapiDeleteVessel),
    QX_NULL_SLOT(55),
    QX_NULL_SLOT(56),
    QX_NULL_SLOT(57),
    QX_NULL_SLOT(58),
    QX_NULL_SLOT(59),
    QX_SLOT(60, vesselCreateInFlight),
    QX_SLOT(61, vesselCreateLanded),
    QX_SLOT(62, vesselGetClassName),
    QX_SLOT(63, vesselGetBodyAxes),
    QX_SLOT(64, vesselGetGlobalAxes),
    QX_SLOT(65, vesselGlobal2Local),
    QX_SLOT(66, vesselLocal2Global),
    QX_SLOT(67, vesselGetSurfaceRef),
    QX_SLOT(68, vesselGetPeDist),
    QX_SLOT(69, vesselGetApDist),
    QX_SLOT(70, vesselAddForce),
    QX_SLOT(71, vesselSetFlightStatus),
    QX_SLOT(72, vesselGetHorizonAirspeedVector),
    QX_SLOT(73, vesselGetPitch),
    QX_SLOT(74, vesselGetBank),
    QX_SLOT(75, vesselGetAOA),
    QX_SLOT(76, vesselGetStatusValue),
    QX_SLOT(77, vesselSetThrusterGroupLevel),
    QX_SLOT(78, vesselGetThrusterGroupLevel),
    QX_SLOT(79, vesselSetControlSurfaceLevel),
    QX_SLOT(80, vesselGetControlSurfaceLevel),
    QX_SLOT(81, vesselSetADCtrlMode),
    QX_SLOT(82, vesselGetArot),
    QX_SLOT(83, vesselGetVrot),
    QX_SLOT(84, vesselGetTouchdownPoints),
    QX_SLOT(85, vesselSetTouchdownPoints),
    QX_SLOT(86, vesselGetWheelbrakeLevel),
    QX_SLOT(87, vesselGetShipAirspeedVector),
    QX_SLOT(88, vesselGetAngularVel),
    QX_SLOT(89, vesselGetPMI),
    QX_SLOT(90, vesselGetFlightStatus),
    QX_SLOT(91, vesselShiftRpos),
    QX_SLOT(92, vesselShiftArot),
    QX_SLOT(93, vesselShiftRvel),
    QX_SLOT(94, vesselShiftVrot),
    QX_SLOT(95, vesselSetSize),
    QX_SLOT(96, vesselGetAirspeed),
    QX_NULL_SLOT(97),
    QX_NULL_SLOT(98),
    QX_SLOT(99, oapiMeshMaterial),
    QX_SLOT(100, oapiCreateAnnotation),
    QX_SLOT(101, oapiDelAnnotation),
    QX_SLOT(102, oapiAnnotationSetPos),
    QX_SLOT(103, oapiAnnotationSetText),
    QX_SLOT(104, oapiGetShipAirspeedVector),
    QX_SLOT(105, oapiGetFocusAirspeed),
    QX_SLOT(106, oapiGetFocusShipAirspeedVector),
    QX_SLOT(107, oapiCameraTargetDist),
    QX_SLOT(108, oapiCameraScaleDist),
    QX_NULL_SLOT(109),
    QX_NULL_SLOT(110),
    QX_NULL_SLOT(111),
    QX_SLOT(112, vesselGetCOG_elev),
    QX_SLOT(113, bodyGetAxes),
};

#undef QX_SLOT
#undef QX_NULL_SLOT

// Counts slots 0 to 113. It bounds both loops and sizes the raw copy, so it has to change together
// with the list and the table.
constexpr int kSlotCount = 114;
// kSlots takes its length from its rows, so a row dropped or added stops the build here instead of
// shifting what the loops read.
static_assert(sizeof(kSlots) / sizeof(kSlots[0]) == kSlotCount, "one row per slot");

// Checks the list itself. The fill test looks rows up by position and never reads number, so its
// result means something only while this test passes.
TEST(BridgeSlots, ListIsInSlotOrderAndNamesDistinctFunctions) {
    std::set<const void*> seen;
    int nulls = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        EXPECT_EQ(kSlots[i].number, i);
        // Empty rows are counted and skipped. Their null addresses would otherwise collide with
        // one another in the set.
        if (kSlots[i].function == nullptr) {
            ++nulls;
            continue;
        }
        EXPECT_NE(kSlots[i].address, nullptr) << kSlots[i].function;
        // insert gives second == false for an address already in the set. Two functions sharing
        // one address would hide a swap from the fill test, since both slots would then compare
        // equal either way.
        EXPECT_TRUE(seen.insert(kSlots[i].address).second)
            << "slot " << i << ": " << kSlots[i].function << " has the address of another slot's function";
    }
    // The empty slots are 29, 32, 34, 39, 40, 55 to 59, 97, 98 and 109 to 111, which leaves 99
    // slots with a function.
    EXPECT_EQ(nulls, 15);
}

TEST(BridgeSlots, FilledTableHoldsEachFunctionInItsOwnSlot) {
    BridgeTable table;
    // Clearing first makes a slot that the fill leaves alone read as null, not as whatever was on
    // the stack.
    std::memset(&table, 0, sizeof table);
    fillBridgeTable(table);

    const void* raw[kSlotCount];
    // The memcpy below takes its length from raw, so a table of another size would be read past
    // its end or only in part.
    static_assert(sizeof raw == sizeof table, "the table is 114 pointer-sized slots");
    std::memcpy(raw, &table, sizeof raw);
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& want = kSlots[i];
        if (want.function == nullptr) {
            EXPECT_EQ(raw[i], nullptr) << "slot " << i << " must stay null";
            continue;
        }
        // This search only words the failure message. With slots 65 and 66 swapped, slot 65 would
        // report that it expected vesselGlobal2Local and holds vesselLocal2Global.
        const char* found = "an unknown address";
        for (const Slot& other : kSlots) {
            if (other.function != nullptr && other.address == raw[i]) found = other.function;
        }
        if (raw[i] == nullptr) found = "null";
        EXPECT_EQ(raw[i], want.address) << "slot " << i << ": expected " << want.function << ", holds " << found;
    }
}

}  // namespace
