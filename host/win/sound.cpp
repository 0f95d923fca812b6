/*
 * Records each alert sound on the simulated machine and reports success.
 */
#include "host/win/sound.h"

#include "host/sim/Machine.h"
#include "host/sim/Sounds.h"

BOOL MessageBeep(UINT type) {
    sim::Machine::Current().State<sim::Sounds>().RecordBeep(type);
    return TRUE;
}
