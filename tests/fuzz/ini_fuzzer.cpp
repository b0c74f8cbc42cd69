/*
 * Parses arbitrary bytes as an INI file and reads a deployment from it; a DeploymentError is a
 * normal refusal.
 */
#include "platform/os/bytes.h"
#include "platform/os/deployment.h"
#include "platform/os/ini_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    qel::CIniReader ini;
    ini.Parse(qel::AsText({data, size}));
    try {
        qel::ParseDeployment(ini, "deployment.ini");
    } catch (const qel::DeploymentError&) {
    }
    return 0;
}
