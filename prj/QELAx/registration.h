// The registry keys through which a container finds the control.
#pragma once

#include "platform/com/hresult.h"
#include "platform/os/files.h"

namespace qel::control {

HRESULT RegisterServer(const Path& module);
HRESULT UnregisterServer();

}  // namespace qel::control
