// Shared inside the platform: the tests' poll hook, run on every clock read, wait and input read.
#pragma once

namespace platform {

void runPollHook();

}  // namespace platform
