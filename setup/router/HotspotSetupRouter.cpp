/*
 * Builds the single adapter around Hotspot::Instance() on its first call, then returns that same
 * object.
 */
#include "setup/router/HotspotSetupRouter.h"

HotspotSetupRouter& HotspotSetupRouter::ForInstance() {
    static HotspotSetupRouter router(Hotspot::Instance());
    return router;
}
