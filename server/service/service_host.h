#pragma once

#include <filesystem>

namespace dravik {

// Runs the server under systemd until SIGTERM or SIGINT, telling it of readiness and of stopping. Call it
// before any thread has started. Raises when the server cannot start; stopping never fails.
void RunService(const std::filesystem::path& aConfigFolder);

}  // namespace dravik
