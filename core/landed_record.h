// The host's state record means two things: in free flight arot is the
// vessel's global attitude (Euler angles) and vrot its angular velocity; for
// a landed vessel (status 1) arot is its attitude in its body's frame and
// vrot.x its altitude over the surface. A record whose status changes is
// turned from one meaning into the other before it goes back to the host,
// which would otherwise take an attitude for a spin.
#pragma once

#include "orbiter/orbiter_sdk.h"

// The record of a landed vessel made one of free flight from where it is:
// its global attitude, no spin; position and velocity as the host gave them.
void landedToFlight(VESSEL* vessel, VESSELSTATUS2& vs);
// The record of a vessel, landed or in flight, made one of a vessel put
// down on its touchdown points where it is: no attitude (arot.x above 4,
// as the host's scenario reader writes it), its longitude, latitude and
// heading (a landed one's own from its record, one in flight's from the
// host). The host then places it as it lands a scenario's vessel: its
// points pressed by its weight, turned onto them with its heading kept, so
// on sloped ground it lies as the ground lies.
void putDownOnPoints(VESSEL* vessel, VESSELSTATUS2& vs, bool landed);

// What the host reads as no attitude in a landed record.
const double kNoLandedAttitude = 10.0;
