// State changes asked of the host during a step (from the collision
// module's maincall, inside opcPostStep), held until the host's next
// opcPreStep. The host sets a state handed to it after its step as if it
// held at the start of that step: the vessel then lands displaced by its
// body's motion over the step (300 m at 0.01 s on a planet in orbit). Set
// before the step, the state is taken as it is asked.
#pragma once

#include "orbiter/orbiter_sdk.h"

enum class StateField { Rpos, Arot, Rvel, Vrot };

// From begin to end (around maincall) the changes below are held; outside
// they are made at once.
void beginHoldingState();
void endHoldingState();
bool holdingState();

// Adds an offset to one field of the vessel's held change.
void holdShift(VESSEL* vessel, StateField field, double dx, double dy, double dz);
// The flight status the vessel's held change sets, after its offsets.
void holdStatus(VESSEL* vessel, int status);

// Makes every held change, for the vessels the host still lists, in the
// order they were asked; then holds nothing.
void applyHeldState();
// Forgets every held change (the module is going).
void dropHeldState();

// One change made at once: the offsets, then the status when setStatus.
void changeState(VESSEL* vessel, const VECTOR3 (&offsets)[4], bool setStatus, int status);
