/*
 * Builds the update simulator's configuration for a scenario's updateService section, and gives
 * the line that explains when a build will never ask that service.
 */
#include "tools/setup-run/lib/UpdateServiceConfig.h"

#include <stdexcept>

#include "tools/updatesim/lib/Certificates.h"

namespace setuprun {

updatesim::ServiceConfig UpdateServiceConfigFor(const UpdateServiceSettings& settings, const std::string& model) {
    updatesim::ServiceConfig config;
    config.modelName = model;
    config.signingKeyPem = updatesim::DevelopmentSigningKeyPem();
    if (settings.offer) config.offerVersion = *settings.offer;
    std::string error;
    // Without an offered version, the simulator is given the no-update fault. A failure here is
    // reported as a runtime_error, while an unknown fault in the scenario's own list below is a
    // BadScenario.
    if (!settings.offer && !updatesim::ApplyFault(config.faults, "no-update", &error))
        throw std::runtime_error("update service: " + error);
    for (const std::string& fault : settings.faults)
        if (!updatesim::ApplyFault(config.faults, fault, &error))
            throw BadScenario("section 'updateService.faults': " + error);
    return config;
}

std::string UpdateServiceUnaskedWhy(bool keyCompiledIn, bool developmentBuild) {
    if (keyCompiledIn || developmentBuild) return {};
    return "this build looks for no update (configured without SXI_UPDATE_SIGNING_PUBLIC_KEY and not a "
           "development build, SXI_DEVELOPMENT_BUILD=ON): the scenario's update service is never asked";
}

}  // namespace setuprun
