/*
 * Ties the platform interface to the Linux event loop, leaving the inherited init() empty.
 */
#pragma once

#include "TarnFoundation/platform/abstract_platform_integration.h"

namespace TarnFoundation {

class LinuxPlatformIntegration : public AbstractPlatformIntegration {
public:
    std::unique_ptr<AbstractPlatformEventLoop> createPlatformEventLoop() override;
};

} // namespace TarnFoundation
